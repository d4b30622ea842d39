// Start-up in this order: settings, role (command line or startup dialog),
// connection, piece font, start position, main window, then the worker
// thread of the role, the event loop and the shutdown.
#include "app/startup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "app/connection.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup_dialog.h"
#include "net/receive.h"
#include "platform/platform.h"
#include "rules/game_state.h"

namespace {

constexpr size_t FIELD_SIZE = sizeof Connection.host;

void ErrorBox(const char* text) {
    ShowBox("Error", text, BOX_OK, BOX_ICON_STOP, ANSWER_OK, false);
}

bool TokenEnd(char c) { return c == 0 || c == ' ' || c == '\r' || c == '\n'; }

// Reads one token at *p into field (cut to fit); returns its length.
size_t ReadToken(const char*& p, char* field) {
    while (*p == ' ') ++p;
    size_t n = 0, kept = 0;
    while (!TokenEnd(p[n])) {
        if (kept < FIELD_SIZE - 1) field[kept++] = p[n];
        ++n;
    }
    field[kept] = 0;
    p += n;
    return n;
}

// Milliseconds since the system started, as a 32-bit count.
unsigned TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<unsigned>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Ctrl+C, kill and a closed terminal end the run like the close box, so that
// the font file is removed.
volatile sig_atomic_t stopRequested = 0;
void OnStopSignal(int) { stopRequested = 1; }
void CheckStopRequest(int) {
    if (stopRequested && MainWindowExists()) CloseMainWindow();
}
void WatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
    StartTimer(200, CheckStopRequest);
}

void AcceptThread() {
    sockaddr_in peer{};
    int socket = -1;
    for (;;) {
        socklen_t length = sizeof peer;
        socket = accept4(Connection.listenSocket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (socket >= 0) break;
        // a broken listening socket will never give a client
        if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK || errno == EOPNOTSUPP || errno == EFAULT) return;
        if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Connection.peerAddress = peer.sin_addr.s_addr;
    Connection.peerPort = ntohs(peer.sin_port);
    Connection.peerSocket = socket;

    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
    char title[1000] = {};
    snprintf(title, sizeof title, "Korvax Chess connected to %s:%u", dotted, static_cast<unsigned>(Connection.peerPort));
    RunOnUiThread([&title] { SetMainWindowTitle(title); });
    Connection.connected = 1;
    // The server's player is asked for the first game's options at once.
    PostToUiThread([] {
        if (MainWindowExists()) MainWindowCommand(201);
    });
}

}  // namespace

int ParseCommandLine(const char* line) {
    memset(Connection.host, 0, sizeof Connection.host);
    memset(Connection.portText, 0, sizeof Connection.portText);
    if (!line) return 0;
    char first[FIELD_SIZE] = {};
    char second[FIELD_SIZE] = {};
    const char* p = line;
    if (ReadToken(p, first) == 0) return 0;
    if (ReadToken(p, second) == 0) {
        memcpy(Connection.portText, first, sizeof first);
        return 1;
    }
    memcpy(Connection.host, first, sizeof first);
    memcpy(Connection.portText, second, sizeof second);
    return 2;
}

uint32_t PortFromText(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    return negative ? 0u - value : value;
}

bool LookUpHost(const char* host, uint32_t* address) {
    if (!host) return false;
    const in_addr_t dotted = inet_addr(host);
    if (dotted != INADDR_NONE) {
        *address = dotted;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

bool OpenServer() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        ErrorBox("socket() failed !");
        return false;
    }
    Connection.listenSocket = s;
    Connection.port = PortFromText(Connection.portText);
    // A port left in TIME_WAIT by the last run may be taken again; one that
    // another program listens on still refuses the bind.
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Connection.port & 0xFFFF));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    Connection.peerAddress = address.sin_addr.s_addr;
    Connection.peerPort = static_cast<uint16_t>(Connection.port & 0xFFFF);
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ErrorBox("bind() failed !");
        close(s);
        Connection.listenSocket = -1;
        return false;
    }
    if (listen(s, 3) != 0) {
        ErrorBox("listen() failed !");
        close(s);
        Connection.listenSocket = -1;
        return false;
    }
    return true;
}

bool OpenClient() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        ErrorBox("socket() failed !");
        return false;
    }
    Connection.port = PortFromText(Connection.portText);
    uint32_t host = 0;
    if (!LookUpHost(Connection.host, &host)) {
        ErrorBox("Remote Machine not found !");
        close(s);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Connection.port & 0xFFFF));
    address.sin_addr.s_addr = host;
    Connection.peerAddress = host;
    Connection.peerPort = static_cast<uint16_t>(Connection.port & 0xFFFF);
    int result;
    do {
        result = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        ErrorBox("Cannot connect !");
        close(s);
        return false;
    }
    Connection.peerSocket = s;
    return true;
}

void StartAcceptThread() { std::thread(AcceptThread).detach(); }

bool InstallPieceFont(char* name, size_t size) { return InstallPieceFont(name, size, TickCount()); }

bool InstallPieceFont(char* name, size_t size, unsigned tick) {
    if (!name || size < 16) return false;
    name[0] = 0;
    std::vector<uint8_t> font;
    if (!LoadResource("F_FONT", font) || font.empty()) return false;
    snprintf(name, size, "F_%u.TTF", tick);
    FILE* f = nullptr;
    // A name already taken (another copy of the program started in the same
    // millisecond) is left alone: the next first letter is tried, up to Z.
    while (!(f = fopen(name, "wbx"))) {
        if (name[0] >= 'Z') {
            name[0] = 0;
            return false;
        }
        ++name[0];
    }
    const bool written = fwrite(font.data(), 1, font.size(), f) == font.size();
    if (fclose(f) != 0 || !written || !InstallFontFile(name)) {
        remove(name);
        name[0] = 0;
        return false;
    }
    return true;
}

void RemovePieceFont(const char* name) {
    if (!name || !name[0]) return;
    RemoveFontFile(name);
    remove(name);
}

int StartupMain(const char* commandLine) {
    LoadSettings();
    const int tokens = ParseCommandLine(commandLine);
    if (tokens == 0) {
        if (RunStartupDialog() != 1) return 0;
    } else {
        Connection.role = tokens == 1 ? ROLE_SERVER : ROLE_CLIENT;
    }
    if (Connection.role == ROLE_SERVER ? !OpenServer() : !OpenClient()) return 0;

    // Before the font file exists: a stop signal from then on still removes it.
    WatchStopSignals();
    char fontFile[100] = {};
    InstallPieceFont(fontFile, sizeof fontFile);
    ResetBoard();
    if (!OpenMainWindow()) {
        ErrorBox("The main window cannot be created !");
        RemovePieceFont(fontFile);
        return 0;
    }
    // Only now: a client accepted at once finds the window to retitle and to
    // send the first "New game" to.
    if (Connection.role == ROLE_SERVER)
        StartAcceptThread();
    else
        StartReceiveThread();

    const int code = RunEventLoop();
    RemovePieceFont(fontFile);
    return code;
}
