// Timings of whole program processes, built from the program's own code with
// a few link-time hooks (-Wl,--wrap) that take time stamps:
//
//   bench_programs road [MOVES]   two processes (server and client) on loopback
//       play knight moves to and fro through the real code: each move starts
//       with the board's mouse release handler on one process and ends when the
//       other process has applied it (the repaint it asks for), and again when
//       that repaint is done. Also: resident memory of both after 40 moves, and
//       the bare loopback round trip of a move-sized message, in the same run.
//   bench_programs startup [RUNS] a server started from exec to its first
//       painted board.
//
// Run under an X server (or QT_QPA_PLATFORM=offscreen), each in a scratch folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "net/connection.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "view/board_view.h"
#include "view/mouse.h"

namespace {

uint64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

constexpr int MAX_MOVES = 100000;
constexpr int RSS_AFTER_MOVES = 40;

// Shared by the two processes of the road benchmark (the monotonic clock is one for both).
struct Shared {
    std::atomic<int> listening;
    int moves;
    long rssKb[2];   // server, client after RSS_AFTER_MOVES moves
    uint64_t release[MAX_MOVES];
    uint64_t applied[MAX_MOVES];
    uint64_t painted[MAX_MOVES];
};
Shared* shared = nullptr;

enum Mode { MODE_NONE, MODE_ROAD, MODE_STARTUP };
Mode mode = MODE_NONE;
int startupFd = -1;
bool kickedOff = false;

long ResidentKb() {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    fclose(f);
    return kb;
}

int MovesMade() { return static_cast<int>(GameState.whiteMoveCount + GameState.blackMoveCount); }

void SquareCentre(Square s, int* x, int* y) {
    const BoardGeometryResult g = CurrentBoardGeometry();
    int left = 0, top = 0;
    SquareCorner(g, s.row, s.col, &left, &top);
    *x = left + g.cw / 2;
    *y = top + g.ch / 2;
}

// This side's knight goes out and back: g1-f3-g1 for white, g8-f6-g8 for black.
void MakeOwnMove() {
    if (!GameState.inGame || GameState.sideToMove != GameState.ownSide) return;
    const int home = GameState.ownSide == WHITE ? 0 : 7;
    const int out = GameState.ownSide == WHITE ? 2 : 5;
    const bool atHome = GameState.board[CellIndex(home, 6)] != 0;
    const Square from = atHome ? Square{home, 6} : Square{out, 5};
    const Square to = atHome ? Square{out, 5} : Square{home, 6};
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    SquareCentre(from, &x1, &y1);
    SquareCentre(to, &x2, &y2);
    const int k = MovesMade();
    OnLeftPress(x1, y1);
    shared->release[k] = NowNs();
    OnLeftRelease(x2, y2);
}

void AfterReceivedMove(int k) {
    long& rss = shared->rssKb[Connection.role == ROLE_SERVER ? 0 : 1];
    if (k + 1 >= RSS_AFTER_MOVES && rss == 0) rss = ResidentKb();
    if (k + 1 >= shared->moves) {
        PostToUiThread([] { CloseMainWindow(); });
        return;
    }
    PostToUiThread([] { MakeOwnMove(); });
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void Report(const char* what, const std::vector<double>& us) {
    printf("%-44s median %8.1f us   p99 %8.1f us   max %8.1f us   (n=%zu)\n", what, Percentile(us, 0.5),
           Percentile(us, 0.99), Percentile(us, 1.0), us.size());
}

std::string ScratchDir(const char* name) {
    char tmpl[] = "/tmp/kchess-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return ".";
    std::string path = std::string(dir) + "/" + name;
    mkdir(path.c_str(), 0700);
    return path;
}

int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// The bare loopback round trip of a 30-byte message (the size of a move message).
std::vector<double> LoopbackRoundTrips(int count) {
    const int port = FreePort();
    const int ls = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(ls, 1);
    const pid_t child = fork();
    if (child == 0) {
        const int c = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(1);
        char buf[30];
        for (;;) {
            size_t got = 0;
            while (got < sizeof buf) {
                const ssize_t n = recv(c, buf + got, sizeof buf - got, 0);
                if (n <= 0) _exit(0);
                got += static_cast<size_t>(n);
            }
            if (send(c, buf, sizeof buf, 0) != static_cast<ssize_t>(sizeof buf)) _exit(1);
        }
    }
    const int s = accept(ls, nullptr, nullptr);
    std::vector<double> us;
    char buf[30] = {1};
    for (int i = 0; i < count; ++i) {
        const uint64_t t0 = NowNs();
        send(s, buf, sizeof buf, 0);
        size_t got = 0;
        while (got < sizeof buf) {
            const ssize_t n = recv(s, buf + got, sizeof buf - got, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        us.push_back(static_cast<double>(NowNs() - t0) / 1000.0);
    }
    close(s);
    close(ls);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return us;
}

int Road(int moves) {
    shared = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) return 1;
    shared->moves = std::min(moves, MAX_MOVES - 1);
    mode = MODE_ROAD;
    const std::string port = std::to_string(FreePort());
    const std::string serverDir = ScratchDir("server");
    const std::string clientDir = ScratchDir("client");
    // The server's first game starts with the new-game dialog: OK with the defaults.
    SetDialogHook([](const DialogTemplate&, DialogContext* dlg) { DialogSend(dlg, DLG_COMMAND, 1); });

    const pid_t client = fork();
    if (client == 0) {
        if (chdir(clientDir.c_str()) != 0) _exit(1);
        while (!shared->listening.load()) usleep(1000);
        _exit(StartupMain(("127.0.0.1 " + port).c_str()));
    }
    if (chdir(serverDir.c_str()) != 0) return 1;
    StartupMain(port.c_str());
    // the program never closes its socket; the client ends when it sees the end
    shutdown(Connection.peerSocket, SHUT_RDWR);
    // its figures are in the shared record; it need not close by itself
    for (int i = 0; i < 200 && waitpid(client, nullptr, WNOHANG) == 0; ++i) usleep(10000);
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);

    std::vector<double> toApplied, toPainted, paint;
    for (int k = 0; k < shared->moves; ++k) {
        const uint64_t r = shared->release[k], a = shared->applied[k], p = shared->painted[k];
        if (!r || !a || !p) continue;
        toApplied.push_back(static_cast<double>(a - r) / 1000.0);
        toPainted.push_back(static_cast<double>(p - r) / 1000.0);
        paint.push_back(static_cast<double>(p - a) / 1000.0);
    }
    printf("moves asked %d, timed %zu\n", shared->moves, toApplied.size());
    Report("release -> move applied on the peer", toApplied);
    Report("release -> applied and painted on the peer", toPainted);
    Report("the receiving paint alone", paint);
    Report("bare loopback round trip (30 bytes)", LoopbackRoundTrips(std::max(1000, shared->moves)));
    printf("resident memory after %d moves: server %ld kB, client %ld kB\n", RSS_AFTER_MOVES, shared->rssKb[0],
           shared->rssKb[1]);
    fflush(stdout);
    // the receive thread may still wait for the UI thread that has finished
    _exit(toApplied.size() + 1 >= static_cast<size_t>(shared->moves) ? 0 : 1);
}

int Startup(const char* self, int runs) {
    std::vector<double> ms, cpu;
    const std::string dir = ScratchDir("startup");
    for (int i = 0; i < runs; ++i) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const std::string port = std::to_string(FreePort());
        const uint64_t t0 = NowNs();
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            if (chdir(dir.c_str()) != 0) _exit(1);
            const std::string fd = std::to_string(fds[1]);
            execl("/proc/self/exe", self, "startup-child", fd.c_str(), port.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        uint64_t painted = 0;
        const bool got = read(fds[0], &painted, sizeof painted) == static_cast<ssize_t>(sizeof painted);
        close(fds[0]);
        // the child ends right after its first paint: its processor time is the start-up's
        rusage usage{};
        wait4(child, nullptr, 0, &usage);
        if (!got) continue;
        ms.push_back(static_cast<double>(painted - t0) / 1e6);
        cpu.push_back(static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec));
    }
    std::vector<double> us;
    for (double m : ms) us.push_back(m * 1000.0);
    Report("server start-up: exec -> first painted board", us);
    Report("  processor time of that start-up", cpu);
    return ms.size() == static_cast<size_t>(runs) ? 0 : 1;
}

}  // namespace

// ---------------------------------------------------------------- link-time hooks

extern "C" {
int __real_listen(int fd, int backlog);
int __wrap_listen(int fd, int backlog) {
    const int r = __real_listen(fd, backlog);
    if (shared) shared->listening = 1;
    return r;
}

void __real__Z17RepaintMainWindowv();
// Every received move ends with a repaint; the first repaint after the game
// starts on the server sets the first move off.
void __wrap__Z17RepaintMainWindowv() {
    if (mode != MODE_ROAD) {
        __real__Z17RepaintMainWindowv();
        return;
    }
    const bool received = GameState.inGame && GameState.sideToMove == GameState.ownSide && MovesMade() > 0;
    const int k = MovesMade() - 1;
    if (received && k < MAX_MOVES && shared->applied[k] == 0) {
        shared->applied[k] = NowNs();
        __real__Z17RepaintMainWindowv();
        shared->painted[k] = NowNs();
        AfterReceivedMove(k);
        return;
    }
    __real__Z17RepaintMainWindowv();
    if (!kickedOff && GameState.inGame && Connection.role == ROLE_SERVER && MovesMade() == 0) {
        kickedOff = true;
        PostToUiThread([] { MakeOwnMove(); });
    }
}

void __real__Z10PaintBoardv();
void __wrap__Z10PaintBoardv() {
    __real__Z10PaintBoardv();
    if (mode == MODE_STARTUP && startupFd >= 0) {
        const uint64_t t = NowNs();
        if (write(startupFd, &t, sizeof t) != static_cast<ssize_t>(sizeof t)) _exit(1);
        _exit(0);
    }
}
}

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "road") return Road(argc > 2 ? atoi(argv[2]) : 2000);
    if (what == "startup") return Startup(argv[0], argc > 2 ? atoi(argv[2]) : 20);
    if (what == "startup-child" && argc > 3) {
        mode = MODE_STARTUP;
        startupFd = atoi(argv[2]);
        return StartupMain(argv[3]);
    }
    fprintf(stderr, "usage: %s road [MOVES] | startup [RUNS]\n", argv[0]);
    return 2;
}
