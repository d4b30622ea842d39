// A peer that stops reading while this PC sends: the send gives the
// connection up after a bounded stall instead of holding the UI thread.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <vector>

#include "net/connection.h"
#include "net/peer.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "support/net_fixture.h"

namespace {

class SendStallTest : public NetFixture {};

TEST_F(SendStallTest, APeerThatStopsReadingEndsTheConnectionWithinTheLimit) {
    // Small buffers on both ends, so that they fill quickly.
    const int small = 4096;
    setsockopt(link.local, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(link.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    StartReceiving();

    std::vector<uint8_t> chat;
    EncodeChat("a chat line that nobody reads", chat);
    const auto start = std::chrono::steady_clock::now();
    auto sending = std::async(std::launch::async, [&] {
        // Far more than any socket buffer holds.
        for (int i = 0; i < 2000; ++i) SendToPeer(chat);
    });
    const bool ended = sending.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) shutdown(link.peer, SHUT_RDWR);   // unblock the sender before failing
    ASSERT_TRUE(ended) << "the send never gave up";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0 * SEND_STALL_MS / 1000.0 + 2.0);

    // The receive thread sees the connection end as when the peer leaves.
    ASSERT_TRUE(JoinReceiveThreadForTests(10000, [] { FakePumpUi(10); }));
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Connection is terminated !"}));
    EXPECT_EQ(Connection.connected, 0);
    EXPECT_EQ(GameState.inGame, 0);
}

// The peer stalls with part of a message sent: giving up is this PC's own
// decision, so the game ends as between two messages and the program stays.
TEST_F(SendStallTest, GivingUpInsideAnIncomingMessageKeepsTheProgramOpen) {
    static bool closed;
    closed = false;
    MainWindowSpec spec{"Korvax Chess", nullptr, 0, nullptr, 0, {}};
    spec.handlers.onClose = [] { closed = true; };
    CreateMainWindow(spec);
    const int small = 4096;
    setsockopt(link.local, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(link.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    StartReceiving();
    const std::vector<uint8_t> part = {MSG_MOVE, 41, 0};
    ASSERT_TRUE(PeerWrite(link.peer, part));

    std::vector<uint8_t> chat;
    EncodeChat("a chat line that nobody reads", chat);
    auto sending = std::async(std::launch::async, [&] {
        for (int i = 0; i < 2000; ++i) SendToPeer(chat);
    });
    const bool ended = sending.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) shutdown(link.peer, SHUT_RDWR);
    ASSERT_TRUE(ended) << "the send never gave up";
    ASSERT_TRUE(JoinReceiveThreadForTests(10000, [] { FakePumpUi(10); }));
    FakePumpUi(50);
    EXPECT_FALSE(closed) << "the program closed";
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Connection is terminated !"}));
    EXPECT_EQ(GameState.inGame, 0);
}

}  // namespace
