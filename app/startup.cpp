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

#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup_dialog.h"
#include "net/connection.h"
#include "net/new_game.h"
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
    sockaddr_storage peer{};
    int socket = -1;
    for (;;) {
        socklen_t length = sizeof peer;
        socket = accept4(Connection.listenSocket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (socket >= 0) break;
        // a broken listening socket will never give a client
        if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK || errno == EOPNOTSUPP || errno == EFAULT) return;
        if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    SetPeerAddress(peer);
    Connection.peerSocket = socket;

    char title[1000] = {};
    snprintf(title, sizeof title, "Korvax Chess connected to %s:%u", Connection.peerAddressText,
             static_cast<unsigned>(Connection.peerPort));
    RunOnUiThread([&title] { SetMainWindowTitle(title); });
    Connection.connected = 1;
    // Read the client from now on: what it sends before the first game (chat)
    // must not wait for that game. The first new game then starts no reader.
    if (!receiveThreadStarted.exchange(true)) StartReceiveThread();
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

void SetPeerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    bool isV4 = false;
    uint16_t port = 0;
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        v4 = in.sin_addr;
        port = ntohs(in.sin_port);
        isV4 = true;
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        port = ntohs(in6.sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) {
            memcpy(&v4, in6.sin6_addr.s6_addr + 12, sizeof v4);
            isV4 = true;
        } else {
            inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        }
    }
    if (isV4) inet_ntop(AF_INET, &v4, text, sizeof text);
    Connection.peerAddress = isV4 ? v4.s_addr : 0;
    Connection.peerPort = port;
    snprintf(Connection.peerAddressText, sizeof Connection.peerAddressText, "%s", text);
}

std::vector<sockaddr_storage> HostAddresses(const char* host, uint16_t port) {
    std::vector<sockaddr_storage> addresses;
    if (!host) return addresses;
    // dotted IPv4 as it was always read (also "127.1"); anything else through the resolver
    const in_addr_t dotted = inet_addr(host);
    addrinfo* found = nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (dotted != INADDR_NONE) {
        sockaddr_storage a{};
        auto& in = reinterpret_cast<sockaddr_in&>(a);
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = dotted;
        in.sin_port = htons(port);
        addresses.push_back(a);
    } else if (*host && getaddrinfo(host, nullptr, &hints, &found) == 0) {
        for (addrinfo* f = found; f; f = f->ai_next) {
            const bool v4 = f->ai_family == AF_INET && f->ai_addrlen >= sizeof(sockaddr_in);
            const bool v6 = f->ai_family == AF_INET6 && f->ai_addrlen >= sizeof(sockaddr_in6);
            if (!v4 && !v6) continue;
            sockaddr_storage a{};
            memcpy(&a, f->ai_addr, v4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
            if (v4) reinterpret_cast<sockaddr_in&>(a).sin_port = htons(port);
            else reinterpret_cast<sockaddr_in6&>(a).sin6_port = htons(port);
            addresses.push_back(a);
        }
        freeaddrinfo(found);
    }
    return addresses;
}

bool OpenServer() {
    // One socket for both IPv4 and IPv6; a system without IPv6 gets an IPv4 one.
    int s = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool dualStack = s >= 0;
    if (!dualStack && (errno == EAFNOSUPPORT || errno == EPROTONOSUPPORT)) s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        ErrorBox("socket() failed !");
        return false;
    }
    Connection.listenSocket = s;
    Connection.port = PortFromText(Connection.portText);
    // A port left in TIME_WAIT by the last run may be taken again; one that
    // another program listens on still refuses the bind.
    const int one = 1, zero = 0;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const uint16_t port = static_cast<uint16_t>(Connection.port & 0xFFFF);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (dualStack) {
        setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        in6.sin6_addr = in6addr_any;
        length = sizeof in6;
    } else {
        auto& in = reinterpret_cast<sockaddr_in&>(address);
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr.s_addr = htonl(INADDR_ANY);
        length = sizeof in;
    }
    Connection.peerAddress = htonl(INADDR_ANY);
    Connection.peerPort = port;
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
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

int ConnectToFirstAnswering(const std::vector<sockaddr_storage>& addresses) {
    for (const sockaddr_storage& address : addresses) {
        const int s = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) continue;
        const socklen_t length = address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        int result;
        do {
            result = connect(s, reinterpret_cast<const sockaddr*>(&address), length);
        } while (result < 0 && errno == EINTR);
        if (result == 0) {
            SetPeerAddress(address);
            return s;
        }
        close(s);
    }
    return -1;
}

bool OpenClient() {
    // A system that cannot make a socket says so before any look-up.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        ErrorBox("socket() failed !");
        return false;
    }
    close(probe);
    Connection.port = PortFromText(Connection.portText);
    const std::vector<sockaddr_storage> addresses =
        HostAddresses(Connection.host, static_cast<uint16_t>(Connection.port & 0xFFFF));
    if (addresses.empty()) {
        ErrorBox("Remote Machine not found !");
        return false;
    }
    const int s = ConnectToFirstAnswering(addresses);
    if (s < 0) {
        ErrorBox("Cannot connect !");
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
    RepaintMainWindow();
    if (!OpenMainWindow()) {
        ErrorBox("The main window cannot be created !");
        RemovePieceFont(fontFile);
        return 0;
    }
    // Only now: a client accepted at once finds the window to retitle and to
    // send the first "New game" to.
    if (Connection.role == ROLE_SERVER) {
        StartAcceptThread();
    } else {
        // Until a game says otherwise the server counts as white and the
        // client as black, so that chat shows one colour on both PCs.
        GameState.ownSide = BLACK;
        StartReceiveThread();
    }

    const int code = RunEventLoop();
    RemovePieceFont(fontFile);
    return code;
}
