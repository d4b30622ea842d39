// The real program against a hostile or broken peer on loopback. Each case
// ends as decided, in bounded time: the program neither hangs nor crashes.
// "Responsive" means that SIGTERM, which the program handles in its event
// loop, ends it with 0 at once: a UI thread stuck anywhere would not.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/wire.h"
#include "support/listener.h"
#include "support/loopback_peer.h"
#include "support/program_run.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes DrawOffer() {
    Bytes b;
    EncodeHeaderOnly(MSG_DRAW_OFFER, b);
    return b;
}

// The program as a client of this test: its run and the accepted connection.
struct ClientRun {
    Listener server;
    ProgramRun run;
    int peer = -1;

    explicit ClientRun(const std::string& name, int receiveBuffer = 0,
                       const std::vector<std::pair<std::string, std::string>>& env = {})
        : server(), run(name, {"127.0.0.1", std::to_string(server.port)}, env) {
        if (receiveBuffer > 0)   // inherited by the accepted socket
            setsockopt(server.socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        pollfd waitFor{server.socket, POLLIN, 0};
        if (poll(&waitFor, 1, 20000) == 1) peer = accept(server.socket, nullptr, nullptr);
    }
    ~ClientRun() {
        if (peer >= 0) close(peer);
    }
    bool Up() { return peer >= 0 && run.WaitForWindow(20); }

    // A draw offer is answered at once (the box goes to the log with its
    // default answer): the proof that a message went through whole.
    bool Ping() {
        if (!PeerWrite(peer, DrawOffer())) return false;
        Bytes answer;
        return PeerReadMessage(peer, answer, 10000) && answer[0] == MSG_DRAW_ANSWER;
    }
    // Not ended by itself within `seconds`.
    bool StillRunning(double seconds = 1.5) { return run.Wait(seconds) == -1; }
    // SIGTERM ends it with 0 within a few seconds.
    bool EndsOnSigterm() {
        kill(run.pid, SIGTERM);
        return run.Wait(10) == 0;
    }
};

void SendSlowly(int socket, const Bytes& bytes) {
    for (uint8_t b : bytes) {
        send(socket, &b, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Sends as much of bytes as the program takes; stops when it took nothing
// for stallMs or the connection failed. The number of bytes sent.
size_t SendWhileTaken(int socket, const Bytes& bytes, int stallMs) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{socket, POLLOUT, 0};
            if (poll(&writable, 1, stallMs) == 1) continue;
        }
        break;
    }
    return sent;
}

// True when the program shuts its end within timeoutMs; nothing is read, so
// the program's sends stay blocked until then.
bool ProgramHangsUp(int socket, int timeoutMs) {
    pollfd hangUp{socket, POLLRDHUP, 0};
    return poll(&hangUp, 1, timeoutMs) == 1 && (hangUp.revents & (POLLRDHUP | POLLHUP)) != 0;
}

class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access(ProgramPath().c_str(), X_OK), 0) << "build the kchess target first: " << ProgramPath();
    }
};

// Between two messages: the game ends, the program stays open.
TEST_F(HostilePeer, PeerClosesBetweenTwoMessages) {
    ClientRun c("closes_between");
    ASSERT_TRUE(c.Up());
    ASSERT_TRUE(c.Ping());
    close(c.peer);
    c.peer = -1;
    EXPECT_TRUE(c.StillRunning());
    EXPECT_TRUE(c.EndsOnSigterm());
}

// Inside a message: the program closes by itself.
TEST_F(HostilePeer, PeerClosesInsideAMessage) {
    ClientRun c("closes_inside");
    ASSERT_TRUE(c.Up());
    ASSERT_TRUE(c.Ping());
    const Bytes offer = DrawOffer();
    ASSERT_TRUE(PeerWrite(c.peer, Bytes(offer.begin(), offer.begin() + 3)));
    close(c.peer);
    c.peer = -1;
    EXPECT_EQ(c.run.Wait(20), 0);
    EXPECT_TRUE(FontFiles(c.run.dir).empty());
}

// A type of 13 or more cannot be framed: the connection ends there, nothing
// after it is read, the program stays open.
TEST_F(HostilePeer, TypeByteOfThirteenOrMoreEndsTheConnection) {
    for (uint8_t type : {uint8_t(13), uint8_t(255)}) {
        SCOPED_TRACE(int(type));
        ClientRun c("unknown_type_" + std::to_string(type));
        ASSERT_TRUE(c.Up());
        ASSERT_TRUE(c.Ping());
        Bytes bytes{type};
        const Bytes offer = DrawOffer();
        bytes.insert(bytes.end(), offer.begin(), offer.end());
        ASSERT_TRUE(PeerWrite(c.peer, bytes));
        EXPECT_TRUE(PeerNothingArrives(c.peer, 1000)) << "the offer after the unknown type was read";
        EXPECT_TRUE(c.StillRunning());
        EXPECT_TRUE(c.EndsOnSigterm());
    }
}

// One byte every 100 ms: each message is applied once whole, and the window
// stays usable while a message is still arriving.
TEST_F(HostilePeer, OneByteEveryHundredMilliseconds) {
    ClientRun c("one_byte_at_a_time");
    ASSERT_TRUE(c.Up());
    Bytes two = DrawOffer();
    const Bytes offer = DrawOffer();
    two.insert(two.end(), offer.begin(), offer.end());
    SendSlowly(c.peer, two);
    Bytes answer;
    ASSERT_TRUE(PeerReadMessage(c.peer, answer, 5000));
    ASSERT_TRUE(PeerReadMessage(c.peer, answer, 5000));
    EXPECT_TRUE(PeerNothingArrives(c.peer, 300));
    SendSlowly(c.peer, Bytes(offer.begin(), offer.begin() + 2));
    EXPECT_TRUE(c.EndsOnSigterm());
}

// 100 MB of random bytes: the first type of 13 or more (or a block too large)
// ends the connection; the rest is not read and the program stays open.
TEST_F(HostilePeer, HundredMegabytesOfRandomBytes) {
    ClientRun c("random_bytes");
    ASSERT_TRUE(c.Up());
    ASSERT_TRUE(c.Ping());
    Bytes noise(100u << 20);
    std::mt19937 random(8);
    for (size_t i = 0; i < noise.size(); i += 4) {
        const uint32_t r = random();
        memcpy(noise.data() + i, &r, 4);
    }
    const auto start = Clock::now();
    const size_t taken = SendWhileTaken(c.peer, noise, 2000);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
    EXPECT_LT(taken, noise.size()) << "the program kept reading garbage";
    EXPECT_TRUE(c.StillRunning());
    EXPECT_TRUE(c.EndsOnSigterm());
}

// The peer stops reading while the program sends: after 5 s without progress
// the program gives the connection up (the game ends as when the peer
// leaves) and its window answers again; it stays open.
TEST_F(HostilePeer, PeerStopsReadingWhileTheProgramSends) {
    ClientRun c("stops_reading", 4096, {{"KCHESS_BOX_LOG", "/dev/null"}});
    ASSERT_TRUE(c.Up());
    ASSERT_TRUE(c.Ping());
    // Each offer brings an answer that is never read.
    Bytes offers;
    for (int i = 0; i < 1500000; ++i) {   // more than the largest socket buffers
        const Bytes offer = DrawOffer();
        offers.insert(offers.end(), offer.begin(), offer.end());
    }
    const auto start = Clock::now();
    const size_t taken = SendWhileTaken(c.peer, offers, 2000);
    EXPECT_LT(taken, offers.size()) << "the program's sends never filled its buffer";
    // The program gives up within its stall limit after the buffer filled.
    EXPECT_TRUE(ProgramHangsUp(c.peer, 30000)) << "the program never gave the connection up";
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 40.0);
    EXPECT_TRUE(c.StillRunning(3)) << "the program closed: giving up is no break inside a message";
    EXPECT_TRUE(c.EndsOnSigterm());
}

// A second client while the server has one: it waits in the backlog and is
// never taken; it gets nothing and the first connection stays.
TEST_F(HostilePeer, SecondClientOfAServerThatHasOne) {
    const uint16_t port = UnusedPort();
    ProgramRun run("second_client", {std::to_string(port)});
    ASSERT_TRUE(run.WaitForWindow(20));
    auto connectTo = [port] {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(s);
            return -1;
        }
        return s;
    };
    const int first = connectTo();
    ASSERT_GE(first, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // taken by the accept thread
    const int second = connectTo();
    ASSERT_GE(second, 0) << "the backlog holds it";
    EXPECT_TRUE(PeerNothingArrives(second, 1000));
    EXPECT_TRUE(PeerNothingArrives(first, 10)) << "the first connection stays open";
    close(second);
    EXPECT_EQ(run.Wait(0.5), -1);
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.Wait(10), 0);
    close(first);
}

}  // namespace

namespace {

// A stop signal in the first moments of a run, right when its font file has
// been written, still ends the run cleanly and takes the file away.
TEST(StopSignal, AtOnceAfterTheFontFileAppearsRemovesIt) {
    ASSERT_EQ(access(ProgramPath().c_str(), X_OK), 0) << "build the kchess target first: " << ProgramPath();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ProgramRun run("early_signal", {std::to_string(UnusedPort())});
        ASSERT_TRUE(run.WaitForWindow(20));
        kill(run.pid, SIGTERM);
        EXPECT_EQ(run.Wait(20), 0);
        EXPECT_TRUE(FontFiles(run.dir).empty());
    }
}

}  // namespace
