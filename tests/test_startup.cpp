// Start-up on the headless platform: the command line, the port text, the
// connection failures, the startup dialog, the layout of the main window and
// its commands.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/startup_dialog.h"
#include "net/chat.h"
#include "net/connection.h"
#include "net/new_game.h"
#include "net/receive.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "support/listener.h"
#include "support/loopback_peer.h"
#include "support/test_support.h"

namespace {

// Only the piece-placement field of the standard starting position.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Puts back every global that the tests below share. Removing the settings file stops colours
// written by one test from leaking into the next.
void ResetAll() {
    FakeReset();
    ClearGameState();
    Settings = SettingsRecord();
    EditMode = false;
    Connection.role = ROLE_SERVER;
    Connection.connected = 0;
    memset(Connection.host, 0, sizeof Connection.host);
    memset(Connection.portText, 0, sizeof Connection.portText);
    remove(SETTINGS_FILE);
}


// ------------------------------------------------------------------ command line

TEST(CommandLine, TokensAreSplitAtBlanksOnly) {
    // `ParseCommandLine` splits only at spaces. One token is the port and two are host then port;
    // later words are ignored. CR or LF ends parsing, so "host\n3331" yields one token taken as
    // the port. The host is cleared even when no host token is given, which is why "stale" is
    // written first.
    struct Case {
        const char* line;
        int tokens;
        const char* host;
        const char* port;
    } cases[] = {
        {"", 0, "", ""},
        {"     ", 0, "", ""},
        {"3331", 1, "", "3331"},
        {"   3331   ", 1, "", "3331"},
        {"myhost 3331", 2, "myhost", "3331"},
        {"  myhost    3331  ignored words", 2, "myhost", "3331"},
        {"a\tb 5", 2, "a\tb", "5"},          // a tab belongs to the token
        {"3331\r\nmore", 1, "", "3331"},      // a line break ends the line's tokens
        {"host\n3331", 1, "", "host"},
        {"\r3331", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetAll();
        strcpy(Connection.host, "stale");
        EXPECT_EQ(ParseCommandLine(c.line), c.tokens);
        EXPECT_STREQ(Connection.host, c.host);
        EXPECT_STREQ(Connection.portText, c.port);
    }
}

// Overlong tokens are cut to the field size minus the terminator and still counted, giving 2 here.
TEST(CommandLine, AnOverlongTokenIsCutToTheField) {
    ResetAll();
    const std::string host(1500, 'h');
    const std::string line = host + " " + std::string(2000, '7');
    EXPECT_EQ(ParseCommandLine(line.c_str()), 2);
    EXPECT_EQ(strlen(Connection.host), sizeof Connection.host - 1);
    EXPECT_EQ(strlen(Connection.portText), sizeof Connection.portText - 1);
}

// Leading white space and a '+' are accepted, and conversion stops at the first non-digit. The TCP
// port is the low 16 bits: 70000 - 65536 = 4464, 65536 gives 0, and "-1" (0xFFFFFFFF) gives 65535.
TEST(CommandLine, PortTextConvertsLikeAtoi) {
    struct Case {
        const char* text;
        uint32_t value;
        uint16_t tcpPort;
    } cases[] = {
        {"3331", 3331, 3331},       {"  3331", 3331, 3331},    {"\t\n 80", 80, 80},
        {"+443", 443, 443},         {"-1", 0xFFFFFFFFu, 65535}, {"12ab", 12, 12},
        {"abc", 0, 0},              {"", 0, 0},                 {"- 5", 0, 0},
        {"65536", 65536, 0},        {"70000", 70000, 4464},     {"2222 ", 2222, 2222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PortFromText(c.text), c.value);
        EXPECT_EQ(static_cast<uint16_t>(PortFromText(c.text) & 0xFFFF), c.tcpPort);
    }
}

// Addresses come back in network byte order. "localhost" relies on the test machine's resolver,
// and an empty name fails.
TEST(CommandLine, HostsAreDottedAddressesOrNames) {
    uint32_t address = 0;
    ASSERT_TRUE(LookUpHost("127.0.0.1", &address));
    EXPECT_EQ(address, htonl(0x7F000001));
    ASSERT_TRUE(LookUpHost("localhost", &address));
    EXPECT_EQ(address, htonl(0x7F000001));
    EXPECT_FALSE(LookUpHost("no-such-host.invalid", &address));
    EXPECT_FALSE(LookUpHost("", &address));
}

// ------------------------------------------------------------------ start-up failures

struct Failure {
    const char* name;
    std::string commandLine;
    const char* text;
};

// `busy` holds a port, so a one-token line, which means server mode, cannot bind it. Every failure
// returns 0 with exactly one stop-icon Error box that has no owner window, and no main window is
// left.
TEST(StartupFailure, EachFailureShowsItsBoxAndEndsWithoutAWindow) {
    Listener busy;
    const std::vector<Failure> failures = {
        {"port in use", std::to_string(busy.port), "bind() failed !"},
        {"unknown host", "no-such-host.invalid 3331", "Remote Machine not found !"},
        {"nothing listens", "127.0.0.1 " + std::to_string(UnusedPort()), "Cannot connect !"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        ResetAll();
        EXPECT_EQ(StartupMain(f.commandLine.c_str()), 0);
        ASSERT_EQ(FakeBoxes().size(), 1u);
        const MessageBoxCall& box = FakeBoxes()[0];
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, f.text);
        EXPECT_EQ(box.buttons, BOX_OK);
        EXPECT_EQ(box.icon, BOX_ICON_STOP);
        EXPECT_FALSE(box.ownedByMainWindow);
        EXPECT_FALSE(MainWindowExists());
    }
}

// Even though the bind fails, the colour from the settings file is already loaded.
TEST(StartupFailure, TheSettingsAreReadBeforeTheConnection) {
    Listener busy;
    ResetAll();
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before `StartupMain` reads it.
        std::ofstream(SETTINGS_FILE) << "[General]\nbc=255\n";
    }
    EXPECT_EQ(StartupMain(std::to_string(busy.port).c_str()), 0);
    EXPECT_EQ(Settings.blackBoxColor, 255u);
    remove(SETTINGS_FILE);
}

// ------------------------------------------------------------------ startup dialog

using DialogScript = std::function<void(DialogContext*)>;

// Runs the startup dialog with a script in place of the user.
int RunScripted(const DialogScript& script) {
    // The hook runs the script against the live dialog in place of user input. It is removed
    // before returning, because it captures `script` by reference.
    SetDialogHook([&](const DialogTemplate& tmpl, DialogContext* dlg) {
        EXPECT_STREQ(tmpl.name, "DIALOG_3");
        script(dlg);
    });
    const int code = RunStartupDialog();
    SetDialogHook(nullptr);
    return code;
}

// The server is told it can only record and the client that it can only play.
constexpr const char* RECORD_TEXT =
    "Using port 2222 switches your system to half duplex . You are only able to RECORD sound . Are you sure you want "
    "to continue ?";
constexpr const char* PLAY_TEXT =
    "Using port 2222 switches your system to half duplex . You are only able to PLAY sound . Are you sure you want "
    "to continue ?";

// The controls used below: 301 and 302 are the server and client radio buttons, 101 is the server
// port, and 102 and 103 are the client's host and port.
TEST(StartupDialog, OpensInServerModeWithTheClientFieldsOff) {
    ResetAll();
    RunScripted([](DialogContext* dlg) {
        EXPECT_TRUE(DialogIsChecked(dlg, 301));
        EXPECT_FALSE(DialogIsChecked(dlg, 302));
        EXPECT_TRUE(DialogIsEnabled(dlg, 101));
        EXPECT_FALSE(DialogIsEnabled(dlg, 102));
        EXPECT_FALSE(DialogIsEnabled(dlg, 103));
        char text[100];
        DialogGetText(dlg, 101, text, sizeof text);
        EXPECT_STREQ(text, "3331");
        DialogGetText(dlg, 102, text, sizeof text);
        EXPECT_STREQ(text, "127.0.0.1");
        DialogGetText(dlg, 103, text, sizeof text);
        EXPECT_STREQ(text, "3331");
    });
}

TEST(StartupDialog, ModeButtonsSwitchTheFields) {
    ResetAll();
    RunScripted([](DialogContext* dlg) {
        DialogSend(dlg, DLG_COMMAND, 302);
        EXPECT_TRUE(DialogIsChecked(dlg, 302));
        EXPECT_FALSE(DialogIsChecked(dlg, 301));
        EXPECT_FALSE(DialogIsEnabled(dlg, 101));
        EXPECT_TRUE(DialogIsEnabled(dlg, 102));
        EXPECT_TRUE(DialogIsEnabled(dlg, 103));
        DialogSend(dlg, DLG_COMMAND, 301);
        EXPECT_TRUE(DialogIsEnabled(dlg, 101));
        EXPECT_FALSE(DialogIsEnabled(dlg, 102));
        EXPECT_FALSE(DialogIsEnabled(dlg, 103));
    });
}

// OK (id 1) ends the dialog with 1 and copies into `Connection` only the fields of the selected
// role.
TEST(StartupDialog, OkFillsTheConnectionForEachRole) {
    ResetAll();
    EXPECT_EQ(RunScripted([](DialogContext* dlg) {
                  DialogSetText(dlg, 101, "4000");
                  DialogSend(dlg, DLG_COMMAND, 1);
              }),
              1);
    EXPECT_EQ(Connection.role, ROLE_SERVER);
    EXPECT_STREQ(Connection.portText, "4000");

    ResetAll();
    EXPECT_EQ(RunScripted([](DialogContext* dlg) {
                  DialogSend(dlg, DLG_COMMAND, 302);
                  DialogSetText(dlg, 102, "chess.example");
                  DialogSetText(dlg, 103, "5000");
                  DialogSend(dlg, DLG_COMMAND, 1);
              }),
              1);
    EXPECT_EQ(Connection.role, ROLE_CLIENT);
    EXPECT_STREQ(Connection.host, "chess.example");
    EXPECT_STREQ(Connection.portText, "5000");
    EXPECT_TRUE(FakeBoxes().empty());
}

// Only the exact text "2222" asks first, so "2222 " and "02222" pass silently: the check is on the
// text, not the number. No keeps the dialog open, and a dialog the script leaves open returns 2.
// The question defaults to No.
TEST(StartupDialog, Port2222AsksFirst) {
    struct Case {
        const char* name;
        bool client;
        const char* port;
        int answer;          // 0: no question expected
        const char* text;
        bool ends;
    } cases[] = {
        {"server, No keeps the dialog", false, "2222", ANSWER_NO, RECORD_TEXT, false},
        {"server, Yes ends it", false, "2222", ANSWER_YES, RECORD_TEXT, true},
        {"client, No keeps the dialog", true, "2222", ANSWER_NO, PLAY_TEXT, false},
        {"client, Yes ends it", true, "2222", ANSWER_YES, PLAY_TEXT, true},
        {"trailing blank", false, "2222 ", 0, nullptr, true},
        {"leading zero", true, "02222", 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        // The answer must be queued beforehand, because the question box is shown within the OK
        // `DialogSend`.
        if (c.answer) FakeQueueBoxAnswer(c.answer);
        bool endedAtOnce = false;
        std::string portAfter;
        const int code = RunScripted([&](DialogContext* dlg) {
            if (c.client) {
                DialogSend(dlg, DLG_COMMAND, 302);
                DialogSetText(dlg, 103, c.port);
            } else {
                DialogSetText(dlg, 101, c.port);
            }
            DialogSend(dlg, DLG_COMMAND, 1);
            endedAtOnce = DialogEnded(dlg);
            char text[100];
            DialogGetText(dlg, c.client ? 103 : 101, text, sizeof text);
            portAfter = text;
        });
        EXPECT_EQ(endedAtOnce, c.ends);
        EXPECT_EQ(code, c.ends ? 1 : 2);
        EXPECT_EQ(portAfter, c.port) << "the dialog keeps its texts";
        if (!c.answer) {
            EXPECT_TRUE(FakeBoxes().empty());
            continue;
        }
        ASSERT_EQ(FakeBoxes().size(), 1u);
        const MessageBoxCall& box = FakeBoxes()[0];
        EXPECT_EQ(box.title, "Message");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.buttons, BOX_YES_NO);
        EXPECT_EQ(box.icon, BOX_ICON_QUESTION);
        EXPECT_EQ(box.defaultAnswer, ANSWER_NO);
    }
}

// Id 2, whether sent as a command or as a cancel event, ends the dialog with 2 and shows no box.
TEST(StartupDialog, CancelEscapeAndCloseEndWithTwo) {
    for (int event : {DLG_COMMAND, DLG_CANCEL}) {
        ResetAll();
        EXPECT_EQ(RunScripted([&](DialogContext* dlg) { DialogSend(dlg, event, 2); }), 2);
        EXPECT_TRUE(FakeBoxes().empty());
    }
}

// An empty command line has no tokens, so the dialog runs. Cancelling it ends start-up with 0,
// without a box or a window.
TEST(StartupDialog, CancelEndsTheProgramSilently) {
    ResetAll();
    SetDialogHook([](const DialogTemplate&, DialogContext* dlg) { DialogSend(dlg, DLG_CANCEL, 2); });
    EXPECT_EQ(StartupMain(""), 0);
    SetDialogHook(nullptr);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_FALSE(MainWindowExists());
}

TEST(StartupDialog, F1OpensTheHelpPageAndKeepsTheDialog) {
    ResetAll();
    bool ended = true;
    RunScripted([&](DialogContext* dlg) {
        DialogSend(dlg, DLG_HELP, 0);
        ended = DialogEnded(dlg);
    });
    EXPECT_FALSE(ended);
    ASSERT_EQ(FakeOpenedHelpPages().size(), 1u);
    EXPECT_EQ(FakeOpenedHelpPages()[0], "KCHESS.HTM");
}

// Controls are compared in template order. The count is asserted first so the loop never reads
// past `want`. Label and group controls carry id -1.
TEST(StartupDialog, TemplateHasTheControlsInPlace) {
    const DialogTemplate& t = StartupDialogTemplate;
    EXPECT_STREQ(t.name, "DIALOG_3");
    EXPECT_STREQ(t.title, "Korvax Chess Startup");
    EXPECT_EQ(t.width, 349);
    EXPECT_EQ(t.height, 92);
    struct Want {
        int kind, id;
        const char* text;
        int x, y, w, h;
    } want[] = {
        {CTL_GROUP, -1, "Please choose the connection method", 8, 6, 332, 79},
        {CTL_RADIO, 301, "Server Mode", 17, 23, 60, 12},
        {CTL_RADIO, 302, "Client Mode", 18, 39, 60, 12},
        {CTL_LABEL, -1, "Port Number:", 90, 25, 47, 8},
        {CTL_EDIT, 101, "3331", 142, 23, 186, 12},
        {CTL_LABEL, -1, "IP Address :", 80, 41, 44, 8},
        {CTL_EDIT, 102, "127.0.0.1", 142, 39, 111, 12},
        {CTL_LABEL, -1, "Port :", 259, 41, 22, 8},
        {CTL_EDIT, 103, "3331", 287, 39, 41, 12},
        {CTL_BUTTON, 1, "OK", 127, 57, 40, 14},
        {CTL_BUTTON, 2, "Cancel", 173, 57, 40, 14},
    };
    ASSERT_EQ(t.controlCount, static_cast<int>(sizeof want / sizeof want[0]));
    for (int i = 0; i < t.controlCount; ++i) {
        const DialogControl& c = t.controls[i];
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(c.kind, want[i].kind);
        EXPECT_EQ(c.id, want[i].id);
        EXPECT_STREQ(c.text, want[i].text);
        EXPECT_EQ(c.x, want[i].x);
        EXPECT_EQ(c.y, want[i].y);
        EXPECT_EQ(c.w, want[i].w);
        EXPECT_EQ(c.h, want[i].h);
        EXPECT_FALSE(c.flags & CF_DEFAULT) << "neither push button is the default";
    }
}

// ------------------------------------------------------------------ main window

class MainWindowTest : public ::testing::Test {
protected:
    // A fixed client size is set before opening so the layout is the same in every test.
    void SetUp() override {
        ResetAll();
        FakeSetClientSize(1000, 700);
        ASSERT_TRUE(OpenMainWindow());
    }
    // Only closes the window if the test has not already closed it.
    void TearDown() override {
        if (MainWindowExists()) CloseMainWindow();
        remove(SETTINGS_FILE);
    }
};

TEST_F(MainWindowTest, OpensWithItsTitle) {
    EXPECT_EQ(MainWindowTitle(), "Korvax Chess , Listening...");
}

TEST(Layout, ChildrenFollowTheClientSize) {
    struct Case {
        int w, h;
        std::vector<std::string> placements;
        int fontHeight;
    } cases[] = {
        {1000, 700,
         {"place 900 700 0 300 70", "place 990 700 70 300 385", "hide 1", "place 102 700 455 300 245",
          "place 101 0 665 700 35"},
         81},
        {800, 600,
         {"place 900 560 0 240 60", "place 990 560 60 240 330", "hide 1", "place 102 560 390 240 210",
          "place 101 0 570 560 30"},
         68},
        {1003, 701,
         {"place 900 702 0 300 70", "place 990 702 70 300 385", "hide 1", "place 102 702 455 300 245",
          "place 101 0 665 702 35"},
         81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        FakeReset();
        LayoutChildren(c.w, c.h);
        EXPECT_EQ(FakeChildPlacements(), c.placements);
        int gw = 0, gh = 0;
        PaintMeasureGlyph('f', &gw, &gh);
        EXPECT_EQ(gh, c.fontHeight);
    }
}

TEST(Menu, ItemsIdsAndSeparatorsInOrder) {
    int count = 0;
    const MenuItem* menu = MainMenuItems(&count);
    std::vector<std::string> got;
    // Separators have id -1 and no text, and show as "-". Depth 2 holds the items of the depth-1
    // submenu that has id 0.
    for (int i = 0; i < count; ++i)
        got.push_back(std::to_string(menu[i].depth) + " " + std::to_string(menu[i].id) + " " +
                      (menu[i].text ? menu[i].text : "-"));
    const std::vector<std::string> want = {
        "0 0 Game", "1 201 New game", "1 204 Resign", "1 206 Offer draw", "1 237 Take back request", "1 -1 -",
        "1 202 Save Game", "1 203 Load Game", "1 -1 -", "1 400 Export PGN...", "1 401 Import PGN...",
        "0 0 Chessboard", "1 205 Rotate", "1 -1 -", "1 207 White Box Color", "1 208 Black Box Color", "1 -1 -",
        "1 213 White Piece Color", "1 214 Black Piece Color", "1 -1 -", "1 217 Pieces Font...",
        "1 218 Move/Clock Font...", "1 219 Text Font...", "1 -1 -", "1 209 Item background",
        "1 210 Item foreground", "1 -1 -", "1 211 White Message", "1 212 Black Message", "1 -1 -",
        "1 221 Enter Edit Mode", "1 -1 -", "1 223 Reset board", "1 224 Clear board", "1 -1 -",
        "1 222 Exit Edit Mode", "1 -1 -", "1 402 Copy position (FEN)", "1 403 Paste position (FEN)",
        "1 404 Show coordinates",
        "0 0 Blitz", "1 0 Add Seconds to opp", "2 301 10", "2 302 20", "2 303 30", "2 304 40", "2 305 50", "2 306 60",
        "0 0 Help", "1 999 About...",
    };
    EXPECT_EQ(got, want);
}

constexpr const char* ENTER_TEXT =
    "You are now in edit mode!\r\n\r\nMiddle click = Clear\r\nK/Q/R/B/N/P + Left/Right click = Insert white/black "
    "piece";
constexpr const char* IN_GAME_TEXT = "You cannot enter edit mode while in a game !";
constexpr const char* OUT_TEXT = "You are now out of edit mode!";
constexpr const char* MUST_TEXT = "You must be in edit mode to do that !";

// The window is reopened for each case after `FakeReset`. Entering edit mode disables the chat
// line. Entering during a game is refused and turns edit mode off, but leaves the chat line as it
// was. Exit always shows its box and enables the chat line, even outside edit mode. Reset and
// clear outside edit mode only show a box.
TEST_F(MainWindowTest, EditModeCommandsAnswerAndSwitch) {
    struct Case {
        const char* name;
        bool inGame, editBefore, chatBefore;
        int command;
        const char* box;   // null: no box
        bool editAfter, chatAfter;
    } cases[] = {
        {"enter", false, false, true, 221, ENTER_TEXT, true, false},
        {"enter during a game", true, false, true, 221, IN_GAME_TEXT, false, true},
        {"enter during a game, edit left on", true, true, false, 221, IN_GAME_TEXT, false, false},
        {"exit", false, true, false, 222, OUT_TEXT, false, true},
        {"exit without edit mode", false, false, false, 222, OUT_TEXT, false, true},
        {"reset outside edit mode", false, false, true, 223, MUST_TEXT, false, true},
        {"clear outside edit mode", false, false, true, 224, MUST_TEXT, false, true},
        {"reset in edit mode", false, true, false, 223, nullptr, true, false},
        {"clear in edit mode", false, true, false, 224, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReset();
        FakeSetClientSize(1000, 700);
        ASSERT_TRUE(OpenMainWindow());
        ClearGameState();
        GameState.inGame = c.inGame;
        EditMode = c.editBefore;
        EnableChatLine(c.chatBefore);
        MainWindowCommand(c.command);
        if (c.box) {
            ASSERT_EQ(FakeBoxes().size(), 1u);
            EXPECT_EQ(FakeBoxes()[0].title, "Chess");
            EXPECT_EQ(FakeBoxes()[0].text, c.box);
            EXPECT_EQ(FakeBoxes()[0].icon, BOX_ICON_INFO);
            EXPECT_EQ(FakeBoxes()[0].buttons, BOX_OK);
            EXPECT_TRUE(FakeBoxes()[0].ownedByMainWindow);
        } else {
            EXPECT_TRUE(FakeBoxes().empty());
        }
        EXPECT_EQ(EditMode, c.editAfter);
        EXPECT_EQ(ChatLineEnabled(), c.chatAfter);
    }
}

// Entering clears all of `lastMove` and asks for a repaint.
TEST_F(MainWindowTest, EnteringEditModeClearsTheLastMove) {
    GameState.lastMove[0] = 1;
    GameState.lastMove[2] = 3;
    GameState.lastMove[3] = 4;
    const int repaints = FakeRepaintCount();
    MainWindowCommand(221);
    for (int v : GameState.lastMove) EXPECT_EQ(v, 0);
    EXPECT_GT(FakeRepaintCount(), repaints);
}

// Outside edit mode, reset leaves the FEN position untouched. In edit mode, reset puts white on
// row 0 and clear empties only the 64 squares of rows and columns 0 to 7.
TEST_F(MainWindowTest, BoardCommandsOnlyInEditMode) {
    SetBoardFromFen("8/8/8/8/8/8/8/4K3");
    GameState.board[CellIndex(8, 8)] = 5;   // the spare cells stay as they are
    GameState.board[CellIndex(3, 8)] = 9;
    MainWindowCommand(223);
    EXPECT_EQ(GameState.board[CellIndex(0, 4)], W_KING);
    EXPECT_EQ(GameState.board[CellIndex(0, 0)], EMPTY);

    EditMode = true;
    MainWindowCommand(223);
    EXPECT_EQ(GameState.board[CellIndex(0, 0)], W_ROOK);
    EXPECT_EQ(GameState.board[CellIndex(7, 3)], B_QUEEN);

    GameState.board[CellIndex(8, 8)] = 5;
    GameState.board[CellIndex(3, 8)] = 9;
    MainWindowCommand(224);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(GameState.board[CellIndex(r, c)], EMPTY);
    EXPECT_EQ(GameState.board[CellIndex(8, 8)], 5);
    EXPECT_EQ(GameState.board[CellIndex(3, 8)], 9);
}

// Each colour command opens the colour chooser. A cancelled choice changes neither the field nor
// the file. A confirmed one sets the field and stores it in the settings file under the command's
// key.
TEST_F(MainWindowTest, ColourCommandsStoreTheirKey) {
    struct Case {
        int command;
        const char* key;
        Rgb SettingsRecord::*field;
    } cases[] = {
        {207, "wc", &SettingsRecord::whiteBoxColor},      {208, "bc", &SettingsRecord::blackBoxColor},
        {213, "awc", &SettingsRecord::whitePieceColor},   {214, "abc", &SettingsRecord::blackPieceColor},
        {209, "bg", &SettingsRecord::itemBackground},     {210, "fg", &SettingsRecord::itemForeground},
        {211, "wwc", &SettingsRecord::whiteMessageColor}, {212, "bbc", &SettingsRecord::blackMessageColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Removing the file first is what lets the `fopen` check prove that a cancel writes
        // nothing.
        remove(SETTINGS_FILE);
        Settings = SettingsRecord();
        const Rgb before = Settings.*c.field;

        FakeQueueColor(false, 0);
        MainWindowCommand(c.command);
        EXPECT_EQ(Settings.*c.field, before);
        EXPECT_EQ(fopen(SETTINGS_FILE, "r"), nullptr) << "a cancelled choice writes nothing";

        FakeQueueColor(true, MakeRgb(1, 2, 3));
        MainWindowCommand(c.command);
        EXPECT_EQ(Settings.*c.field, MakeRgb(1, 2, 3));
        uint32_t stored = 0;
        ASSERT_TRUE(ReadSettingValue(SETTINGS_FILE, "General", c.key, &stored));
        EXPECT_EQ(stored, MakeRgb(1, 2, 3));
    }
}

TEST_F(MainWindowTest, AboutBox) {
    MainWindowCommand(999);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].title, "Korvax Chess");
    // `rfind` from position 0 tests that the text starts with the version line.
    EXPECT_EQ(FakeBoxes()[0].text.rfind("Korvax Chess version 5.0\r\n", 0), 0u);
    EXPECT_GT(FakeBoxes()[0].text.size(), strlen("Korvax Chess version 5.0\r\n"));
    EXPECT_EQ(FakeBoxes()[0].icon, BOX_ICON_INFO);
}

// Ids next to real commands do nothing: no box, no edit mode and no change to the board.
TEST_F(MainWindowTest, UnknownCommandsAreIgnored) {
    SetBoardFromFen(START);
    for (int id : {0, 2, 200, 215, 216, 220, 225, 300, 307, 998, 1000, -1}) MainWindowCommand(id);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_FALSE(EditMode);
    EXPECT_EQ(GameState.board[CellIndex(0, 0)], W_ROOK);
}

// Closing during a game asks no question and ends the loop with quit code 0.
TEST_F(MainWindowTest, ClosingEndsTheLoopWithoutAQuestion) {
    GameState.inGame = 1;
    CloseMainWindow();
    EXPECT_FALSE(MainWindowExists());
    EXPECT_EQ(FakeQuitCode(), 0);
    EXPECT_TRUE(FakeBoxes().empty());
}

// ------------------------------------------------------------------ chat before the first game

// Runs the work queued for the UI thread until done() holds; false after timeoutMs.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    // The condition is checked before each pump, so a condition that already holds returns at
    // once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        FakePumpUi(20);
    }
    return true;
}

// Counts lines that match both the text and the colour. The bool adds 0 or 1 to the count.
int LogCount(const std::string& text, Rgb color) {
    int n = 0;
    for (const FakeLogLine& line : FakeLogLines()) n += line.text == text && line.color == color;
    return n;
}

std::vector<uint8_t> ChatBytes(const char* text) {
    std::vector<uint8_t> bytes;
    EncodeChat(text, bytes);
    return bytes;
}

// The server reads its client from the moment it accepts it: a line the
// client sends while the first game's options are still being chosen shows at
// once, as the black player's, the colour the client wrote it in. The first
// game then starts as ever, and its reader stays the only one.
TEST(BeforeTheFirstGame, TheServerShowsTheClientsChatAtOnce) {
    // `receiveThreadStarted` is cleared so that this test's accept starts a fresh reader. The port
    // comes from `UnusedPort` so that `OpenServer` can bind it.
    ResetAll();
    receiveThreadStarted = false;
    const uint16_t port = UnusedPort();
    snprintf(Connection.portText, sizeof Connection.portText, "%u", static_cast<unsigned>(port));
    ASSERT_TRUE(OpenServer());
    FakeSetClientSize(1000, 700);
    ASSERT_TRUE(OpenMainWindow());
    bool startGame = false;
    int dialogs = 0;
    // The hook leaves the new-game options dialog open until `startGame` is set, so the first
    // offer starts no game.
    SetDialogHook([&](const DialogTemplate& tmpl, DialogContext* dlg) {
        EXPECT_STREQ(tmpl.name, "DIALOG_1");
        ++dialogs;
        if (startGame) DialogSend(dlg, DLG_COMMAND, 1);
    });
    StartAcceptThread();

    const int client = ConnectLoopback(port);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(PumpUntil([&] { return dialogs == 1; })) << "the first game's options are asked";
    ASSERT_EQ(GameState.inGame, 0) << "the options were not given: no game yet";

    // The chat line must show while `inGame` is still 0.
    ASSERT_TRUE(PeerWrite(client, ChatBytes("hello")));
    EXPECT_TRUE(PumpUntil([] { return LogCount("<black> hello\r\n", Settings.blackMessageColor) == 1; }))
        << "the line waits for no game";

    startGame = true;
    // Command 201 asks for the options again. This time the hook presses OK, so the game starts,
    // its message goes to the client and one timer runs.
    MainWindowCommand(201);
    std::vector<uint8_t> sent;
    ASSERT_TRUE(PeerReadMessage(client, sent, 5000));
    EXPECT_EQ(sent[0], MSG_NEW_GAME_NO_TIME);
    EXPECT_EQ(GameState.inGame, 1);
    EXPECT_EQ(FakeTimers().size(), 1u) << "the clock runs";
    // One reader only: with two, the lines would be torn apart between them.
    for (const char* line : {"one", "two", "three"}) ASSERT_TRUE(PeerWrite(client, ChatBytes(line)));
    EXPECT_TRUE(PumpUntil([] { return LogCount("<black> three\r\n", Settings.blackMessageColor) == 1; }));
    // The extra pump gives a duplicate or torn line time to appear before the log is read.
    FakePumpUi(50);
    std::vector<std::string> lines;
    for (const FakeLogLine& line : FakeLogLines())
        if (line.text.rfind("<black> ", 0) == 0) lines.push_back(line.text);
    EXPECT_EQ(lines, std::vector<std::string>({"<black> hello\r\n", "<black> one\r\n", "<black> two\r\n",
                                               "<black> three\r\n"}));

    // Closing the client ends the receive thread. The sockets and globals are then reset by hand
    // so that later tests start from nothing.
    close(client);
    EXPECT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
    SetDialogHook(nullptr);
    CloseMainWindow();
    close(Connection.listenSocket);
    Connection.listenSocket = -1;
    Connection.peerSocket = -1;
    receiveThreadStarted = false;
}

// Before the first game the client plays the colour opposite the server's
// first one, so that a line shows under the same colour on both PCs.
TEST(BeforeTheFirstGame, TheClientChatsAsBlack) {
    // With a host and a port, `StartupMain` connects as client and, under the fake loop, returns 0
    // at once. The listener must still accept before the connection counts as made.
    ResetAll();
    Listener server;
    FakeSetClientSize(1000, 700);
    EXPECT_EQ(StartupMain(("127.0.0.1 " + std::to_string(server.port)).c_str()), 0) << "the loop ends at once here";
    const int peer = accept(server.socket, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(PumpUntil([] { return Connection.connected.load() == 1; }));

    // The client's own line is logged as black and sent as a chat message, while the line from the
    // server shows as white.
    SetChatLineText("hi");
    SendChatLine();
    EXPECT_EQ(LogCount("<black> hi\r\n", Settings.blackMessageColor), 1);
    std::vector<uint8_t> got;
    ASSERT_TRUE(PeerReadMessage(peer, got, 5000));
    EXPECT_EQ(got[0], MSG_CHAT);
    ASSERT_TRUE(PeerWrite(peer, ChatBytes("ho")));
    EXPECT_TRUE(PumpUntil([] { return LogCount("<white> ho\r\n", Settings.whiteMessageColor) == 1; }))
        << "the server's line is the white player's";

    close(peer);
    EXPECT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
    CloseMainWindow();
    // The peer socket is closed and cleared so no later test reuses it.
    close(Connection.peerSocket);
    Connection.peerSocket = -1;
}

}  // namespace
