// Start-up of the real program: its failures seen from outside the process,
// a client run from connect to shutdown, and the server's accept thread
// inside this process.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QTextBrowser>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/startup_dialog.h"
#include "net/connection.h"
#include "platform/platform.h"
#include "support/listener.h"
#include "support/program_run.h"
#include "support/qt_test_helpers.h"

namespace {

// Reads in binary mode so the bytes compare exactly with resource bytes; a file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The library that the real program is run with to make one call fail.
// It lies beside this test.
std::string PreloadPath() {
    // Cuts the program path at its last "/../", so "/b/tests/../kchess" gives
    // "/b/tests/libkchess_fail_calls.so".
    const std::string program = ProgramPath();   // <tests folder>/../kchess
    return program.substr(0, program.rfind("/../")) + "/libkchess_fail_calls.so";
}

// Falls back to "." when getcwd fails, for example on a path longer than the 4096-byte buffer.
std::string Cwd() {
    char cwd[4096] = {};
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}


// Fixture for the tests that start the built program: a failing ASSERT in SetUp skips the test
// body, so a missing build gives one clear message.
class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat st {};
        ASSERT_EQ(stat(ProgramPath().c_str(), &st), 0) << "build the kchess target first: " << ProgramPath();
    }
};

// Each case makes start-up fail in a different way. The held Listener port makes the server's bind
// fail, the reserved ".invalid" domain never resolves, and a port from UnusedPort has nothing to
// accept the connect.
TEST_F(RealProgram, StartUpFailuresShowTheirBoxAndEndWithZero) {
    Listener busy;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* box;
    } cases[] = {
        {"port_in_use", {std::to_string(busy.port)}, "Error|bind() failed !|0|16\n"},
        {"unknown_host", {"no-such-host.invalid", "3331"}, "Error|Remote Machine not found !|0|16\n"},
        {"nothing_listens", {"127.0.0.1", std::to_string(UnusedPort())}, "Error|Cannot connect !|0|16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(c.name, c.args);
        EXPECT_EQ(run.Wait(20), 0);
        EXPECT_EQ(run.Boxes(), c.box);
        // No font file means the failure came before the piece font was written.
        EXPECT_TRUE(FontFiles(run.dir).empty()) << "no font file before the connection is open";
    }
}

// LD_PRELOAD loads the helper library, and KCHESS_FAIL_CALL names the one call it makes fail. A
// port alone starts a server, and a host and port start a client.
TEST_F(RealProgram, SocketAndListenFailuresShowTheirBoxes) {
    struct stat st {};
    ASSERT_EQ(stat(PreloadPath().c_str(), &st), 0) << "build the kchess_fail_calls target: " << PreloadPath();
    const std::string port = std::to_string(UnusedPort());
    struct Case {
        const char* name;
        const char* call;
        std::vector<std::string> args;
        const char* box;
    } cases[] = {
        {"server_socket", "socket", {port}, "Error|socket() failed !|0|16\n"},
        {"server_listen", "listen", {port}, "Error|listen() failed !|0|16\n"},
        {"client_socket", "socket", {"127.0.0.1", port}, "Error|socket() failed !|0|16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(c.name, c.args, {{"LD_PRELOAD", PreloadPath()}, {"KCHESS_FAIL_CALL", c.call}});
        EXPECT_EQ(run.Wait(20), 0);
        EXPECT_EQ(run.Boxes(), c.box);
        EXPECT_TRUE(FontFiles(run.dir).empty()) << "no font file before the connection is open";
    }
}

// Passes port + 65536 as the argument. For port 5000 that is "70536", whose low 16 bits are 5000
// again, so the log must show 5000.
TEST_F(RealProgram, TheServerListensOnEveryInterfaceWithBacklogThree) {
    struct stat st {};
    ASSERT_EQ(stat(PreloadPath().c_str(), &st), 0) << "build the kchess_fail_calls target: " << PreloadPath();
    const uint16_t port = UnusedPort();
    const std::string calls = Cwd() + "/server_calls/calls.log";
    // Removes a log left by an earlier run so the read below sees only this run's calls.
    remove(calls.c_str());
    // only the low 16 bits of the number are the port
    ProgramRun run("server_calls", {std::to_string(port + 65536u)},
                   {{"LD_PRELOAD", PreloadPath()}, {"KCHESS_CALL_LOG", calls}});
    // Polls every 20 ms for up to 15 s. The font file is taken as the sign that start-up has
    // passed bind and listen before the log is read.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (FontFiles(run.dir).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(FontFiles(run.dir).size(), 1u);
    // one dual-stack socket: IPv6 and IPv4 clients alike
    EXPECT_EQ(ReadFile(calls), "bind :: " + std::to_string(port) + " v6only 0\nlisten 3\n");
    // The pause lets the window open before SIGTERM. An empty Boxes result shows that the signal
    // ends the program without a message box.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.Wait(20), 0);
    EXPECT_EQ(run.Boxes(), "");
}

// The Listener stands in for the server. Readability on its listening socket within 15000 ms means
// the client's connect is pending.
TEST_F(RealProgram, AClientConnectsBeforeItsWindowAndEndsWhenTheConnectionBreaks) {
    Listener server;
    ProgramRun run("client_run", {"127.0.0.1", std::to_string(server.port)});
    // The connection comes first...
    pollfd waitFor{server.socket, POLLIN, 0};
    ASSERT_EQ(poll(&waitFor, 1, 15000), 1) << "the client never connected";
    const int peer = accept(server.socket, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // ...then the piece font is written beside the program.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (FontFiles(run.dir).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<std::string> fonts = FontFiles(run.dir);
    ASSERT_EQ(fonts.size(), 1u);
    // "F_" is the first name prefix that InstallPieceFont tries.
    EXPECT_EQ(fonts[0].substr(0, 2), "F_");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Wait(0) must give -1 while the process still runs. It is checked after 300 ms so that an
    // early exit would be seen.
    EXPECT_EQ(run.Wait(0), -1) << "the client must keep running";

    // A message cut short ends the program, which removes its font file.
    const uint8_t moveType = 3;
    // Sends one type byte with no body, then closes. MSG_NOSIGNAL keeps a closed peer from raising
    // SIGPIPE in the test.
    ASSERT_EQ(send(peer, &moveType, 1, MSG_NOSIGNAL), 1);
    close(peer);
    EXPECT_EQ(run.Wait(20), 0);
    EXPECT_TRUE(FontFiles(run.dir).empty());
    EXPECT_EQ(run.Boxes(), "");
}

// The server is stopped by SIGTERM once its font exists. It must still exit with 0, remove the
// font and show no box.
TEST_F(RealProgram, AServerEndedByASignalRemovesItsFontFile) {
    ProgramRun run("server_signal", {std::to_string(UnusedPort())});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (FontFiles(run.dir).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(FontFiles(run.dir).size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the window opens after the font
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.Wait(20), 0);
    EXPECT_TRUE(FontFiles(run.dir).empty());
    EXPECT_EQ(run.Boxes(), "");
}

// ------------------------------------------------------------------ the piece font file

void WriteText(const std::string& path, const char* text) { std::ofstream(path, std::ios::binary) << text; }

// True for any path that stat can reach, whatever the file type.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// With tick 4242 the name is "F_4242.TTF" and the file holds the F_FONT resource. "Devez" is
// registered while the font is installed. After removal its presence matches the value read
// before, which may already be true from a system font.
TEST(PieceFont, WrittenUnderItsTickNameInstalledAndRemoved) {
    EnsureQtApp();
    std::vector<uint8_t> font;
    ASSERT_TRUE(LoadResource("F_FONT", font));
    const bool before = QFontDatabase::families().contains("Devez");
    char name[100] = {};
    ASSERT_TRUE(InstallPieceFont(name, sizeof name, 4242u));
    EXPECT_STREQ(name, "F_4242.TTF");
    EXPECT_EQ(ReadFile(name), std::string(font.begin(), font.end()));
    EXPECT_TRUE(QFontDatabase::families().contains("Devez"));
    RemovePieceFont(name);
    EXPECT_FALSE(Exists("F_4242.TTF"));
    EXPECT_EQ(QFontDatabase::families().contains("Devez"), before);
}

// Names run from F through Z, 21 letters in all. With F and G taken, the result is H.
TEST(PieceFont, ATakenNameMovesToTheNextLetterAndTheRetryEnds) {
    EnsureQtApp();
    // F and G taken: H, and the files that were there stay as they were
    WriteText("F_4243.TTF", "keep");
    WriteText("G_4243.TTF", "keep");
    char name[100] = {};
    ASSERT_TRUE(InstallPieceFont(name, sizeof name, 4243u));
    EXPECT_STREQ(name, "H_4243.TTF");
    EXPECT_EQ(ReadFile("F_4243.TTF"), "keep");
    EXPECT_EQ(ReadFile("G_4243.TTF"), "keep");
    RemovePieceFont(name);
    EXPECT_FALSE(Exists("H_4243.TTF"));
    EXPECT_TRUE(Exists("F_4243.TTF"));
    remove("F_4243.TTF");
    remove("G_4243.TTF");

    // every letter up to Z taken: no font, and the search ends
    for (char c = 'F'; c <= 'Z'; ++c) WriteText(std::string(1, c) + "_4244.TTF", "keep");
    // name still holds "H_4243.TTF" from the first part, so the empty-string check shows that
    // failure clears the buffer.
    EXPECT_FALSE(InstallPieceFont(name, sizeof name, 4244u));
    EXPECT_STREQ(name, "");
    for (char c = 'F'; c <= 'Z'; ++c) {
        const std::string file = std::string(1, c) + "_4244.TTF";
        EXPECT_EQ(ReadFile(file), "keep") << file;
        remove(file.c_str());
    }
}

// ------------------------------------------------------------------ help page

TEST(StartupHelp, F1InAFolderWithoutThePageWritesItFromTheProgram) {
    // PATH points at a new empty folder and BROWSER is unset, so no outside viewer can be found.
    // The pid keeps the folder apart from other runs.
    EnsureQtApp();
    // no desktop program may open the page during a test: it gets the program's own window
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    const std::string folder = Cwd() + "/elsewhere_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    setenv("PATH", folder.c_str(), 1);
    unsetenv("BROWSER");
    const std::string back = Cwd();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // Removes any leftover page so the program must write its own.
    remove("KCHESS.HTM");

    // The hook presses Help, checks that the dialog is still open, then cancels with 2, which
    // RunStartupDialog must return.
    SetDialogHook([](const DialogTemplate&, DialogContext* dlg) {
        DialogSend(dlg, DLG_HELP, 0);
        EXPECT_FALSE(DialogEnded(dlg)) << "the dialog stays open";
        DialogSend(dlg, DLG_CANCEL, 2);
    });
    EXPECT_EQ(RunStartupDialog(), 2);
    SetDialogHook(nullptr);
    std::vector<uint8_t> page;
    ASSERT_TRUE(LoadResource("KCHESS.HTM", page));
    EXPECT_EQ(ReadFile("KCHESS.HTM"), std::string(page.begin(), page.end()));
    // Exactly one visible QTextBrowser must show the page. Each one is closed so later tests do
    // not find it.
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<QTextBrowser*>(w))
            if (help->isVisible()) {
                ++shown;
                EXPECT_NE(help->toPlainText().indexOf("Korvax Chess"), -1);
                help->close();
            }
    EXPECT_EQ(shown, 1);

    // a page of the user's own is left as it is
    WriteText("KCHESS.HTM", "<html><title>mine</title></html>");
    SetDialogHook([](const DialogTemplate&, DialogContext* dlg) {
        DialogSend(dlg, DLG_HELP, 0);
        DialogSend(dlg, DLG_CANCEL, 2);
    });
    RunStartupDialog();
    SetDialogHook(nullptr);
    EXPECT_EQ(ReadFile("KCHESS.HTM"), "<html><title>mine</title></html>");
    // Closes the help windows that the second run opened.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<QTextBrowser*>(w)) help->close();

    // Undoes the set-up in reverse order: page, working folder, temporary folder, PATH.
    remove("KCHESS.HTM");
    EXPECT_EQ(chdir(back.c_str()), 0);
    rmdir(folder.c_str());
    setenv("PATH", oldPath.c_str(), 1);
}

// The page says what the program does when the connection ends: it stays
// open, with the log line and the title that it then shows.
TEST(StartupHelp, ThePageTellsWhatTheEndOfTheConnectionLeaves) {
    // simplified() folds runs of whitespace, so phrases that wrap across lines in the HTML still
    // match. The old "closes" wording must be gone and the four shown phrases present.
    EnsureQtApp();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(LoadResource("KCHESS.HTM", bytes));
    QTextBrowser browser;
    browser.setHtml(QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    const std::string text = browser.toPlainText().simplified().toStdString();
    EXPECT_EQ(text.find("When the connection ends, the program closes"), std::string::npos);
    for (const char* shown : {"Connection is terminated !", "Korvax Chess , not connected", "Not connected.",
                              "stays open"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
}

// ------------------------------------------------------------------ the accept thread

std::vector<std::string> dialogsAsked;

// dialogsAsked lives at namespace scope so the hook lambda can record into it without captures.
TEST(AcceptThread, RetitlesTheWindowAndAsksForTheFirstGame) {
    EnsureQtApp();
    const uint16_t port = UnusedPort();
    // The port goes in as decimal text, with the role set to server and the state set to not
    // connected, before OpenServer reads them.
    snprintf(Connection.portText, sizeof Connection.portText, "%u", static_cast<unsigned>(port));
    Connection.role = ROLE_SERVER;
    Connection.connected = 0;
    ASSERT_TRUE(OpenServer());
    // Every message box is answered OK, and each dialog only records its template name without
    // running.
    SetMessageBoxHook([](const MessageBoxCall&) { return static_cast<int>(ANSWER_OK); });
    SetDialogHook([](const DialogTemplate& tmpl, DialogContext*) { dialogsAsked.push_back(tmpl.name); });
    ASSERT_TRUE(OpenMainWindow());
    EXPECT_EQ(MainWindowTitle(), "Korvax Chess , Listening...");
    StartAcceptThread();

    const int client = ConnectLoopback(port);
    ASSERT_GE(client, 0);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    getsockname(client, reinterpret_cast<sockaddr*>(&local), &len);
    // The title must name the client's own local port, which the server sees as the peer port.
    const std::string title = "Korvax Chess connected to 127.0.0.1:" + std::to_string(ntohs(local.sin_port));

    // qWaitFor runs the Qt event loop for up to 10000 ms so that changes from the accept thread
    // can reach the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return MainWindowTitle() == title; }, 10000)) << MainWindowTitle();
    EXPECT_TRUE(QTest::qWaitFor([] { return !dialogsAsked.empty(); }, 10000));
    EXPECT_EQ(Connection.connected.load(), 1);
    ASSERT_FALSE(dialogsAsked.empty());
    EXPECT_EQ(dialogsAsked[0], "DIALOG_1") << "the server's player is asked for the game's options";
    EXPECT_EQ(Connection.peerPort, ntohs(local.sin_port));

    // A second client waits in the backlog and is never taken.
    const int second = ConnectLoopback(port);
    ASSERT_GE(second, 0);
    QTest::qWait(300);
    EXPECT_EQ(MainWindowTitle(), title);
    EXPECT_EQ(dialogsAsked.size(), 1u);
    EXPECT_EQ(Connection.peerPort, ntohs(local.sin_port));
    close(second);

    // The hooks are cleared before the window closes so that later tests get real dialogs and
    // boxes.
    SetDialogHook(nullptr);
    SetMessageBoxHook(nullptr);
    CloseMainWindow();
    EXPECT_FALSE(MainWindowExists());
    close(client);
}

}  // namespace
