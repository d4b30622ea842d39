// Resign, draw offer, take-back request and seconds for the opponent, as sent
// by this side.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/peer.h"
#include "net/requests.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "view/clocks.h"

namespace {

// Each test starts connected and in a game, playing White with Black to move. Every message handed
// to the peer sink is copied into sent, so a test reads what went out from that vector.
class RequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        ClearGameState();
        clockTimerId = 0;
        sent.clear();
        // Each outgoing buffer becomes its own vector, so sent[i] is the i-th message in full and
        // can be compared byte for byte.
        SetPeerSink([this](const uint8_t* bytes, size_t size) { sent.emplace_back(bytes, bytes + size); });
        Connection.connected = 1;
        GameState.inGame = 1;
        GameState.ownSide = WHITE;
        GameState.sideToMove = BLACK;   // right after our move
    }
    void TearDown() override {
        // The sink captures this, so it is cleared before the fixture goes away; otherwise a later
        // send would write into a destroyed vector.
        SetPeerSink({});
        Connection.connected = 0;
    }

    // Only the text of each fake log line is kept, so expectations compare plain strings, trailing
    // \r\n included.
    std::vector<std::string> GameMessages() {
        std::vector<std::string> out;
        for (const FakeLogLine& l : FakeLogLines()) out.push_back(l.text);
        return out;
    }

    std::vector<std::vector<uint8_t>> sent;
};

// One row per confirmed request: a trace label, the function that issues it and the message type
// byte it must send.
struct Command {
    const char* name;
    void (*run)();
    uint8_t type;
};
const Command commands[] = {
    {"resign", ResignGame, MSG_RESIGN},
    {"draw", OfferDraw, MSG_DRAW_OFFER},
    {"take back", RequestTakeBack, MSG_TAKE_BACK_REQUEST},
};

TEST_F(RequestsTest, NotConnectedComesBeforeNotInAGame) {
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        // SetUp is called again inside the loop to reset state and sent between rows; the
        // framework ran it only once, before the body.
        SetUp();
        Connection.connected = 0;
        c.run();
        EXPECT_EQ(GameMessages(), std::vector<std::string>({"***<Game>*** Not connected.\r\n"}));
        SetUp();
        GameState.inGame = 0;
        c.run();
        EXPECT_EQ(GameMessages(), std::vector<std::string>({"***<Game>*** Not in a game.\r\n"}));
        // These checks follow only the second case, so they show that without a game no box
        // appears and nothing is sent.
        EXPECT_TRUE(FakeBoxes().empty());
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(RequestsTest, ConfirmationIsAskedAndNoStopsEverything) {
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The clock timer is started so the check below can show that answering No leaves it
        // running.
        StartClockTimer();
        FakeQueueBoxAnswer(ANSWER_NO);
        c.run();
        ASSERT_EQ(FakeBoxes().size(), 1u);
        const MessageBoxCall& box = FakeBoxes()[0];
        EXPECT_EQ(box.text, "Are you sure ?");
        EXPECT_EQ(box.title, "Message");
        EXPECT_EQ(box.buttons, BOX_YES_NO);
        EXPECT_EQ(box.defaultAnswer, ANSWER_NO);
        EXPECT_TRUE(box.ownedByMainWindow);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(GameState.inGame, 1);
        EXPECT_TRUE(FakeLogLines().empty());
        EXPECT_EQ(RunningTimerCount(), 1);
    }
}

TEST_F(RequestsTest, YesSendsTheRequest) {
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        SetUp();
        FakeQueueBoxAnswer(ANSWER_YES);
        c.run();
        ASSERT_EQ(sent.size(), 1u);
        // Each of the three requests is five bytes: its type byte followed by 5, 0, 0, 0.
        EXPECT_EQ(sent[0], std::vector<uint8_t>({c.type, 5, 0, 0, 0}));
    }
}

TEST_F(RequestsTest, ResignEndsTheGameAndStopsTheClock) {
    // Both colours are tried and the log line is 0-1 in each, so the line does not depend on which
    // side resigned.
    for (uint32_t own : {WHITE, BLACK}) {
        SetUp();
        GameState.ownSide = own;
        StartClockTimer();
        FakeQueueBoxAnswer(ANSWER_YES);
        ResignGame();
        EXPECT_EQ(GameState.inGame, 0);
        // the resigning side always logs 0-1
        EXPECT_EQ(GameMessages(), std::vector<std::string>({"***<Game>*** 0-1\r\n"}));
        EXPECT_EQ(RunningTimerCount(), 0);
        // Stopping must also reset clockTimerId to 0, not only end the running timer.
        EXPECT_EQ(clockTimerId, 0);
    }
}

TEST_F(RequestsTest, DrawOfferChangesNothingLocally) {
    FakeQueueBoxAnswer(ANSWER_YES);
    OfferDraw();
    EXPECT_EQ(GameState.inGame, 1);
    EXPECT_TRUE(FakeLogLines().empty());
}

TEST_F(RequestsTest, TakeBackOnOwnTurnDoesNothingAtAll) {
    GameState.sideToMove = WHITE;
    RequestTakeBack();
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(FakeLogLines().empty());
}

// By the table, the opponent's clock loses a fixed amount only if it holds at least that much. Id
// 304 takes 40 (100 to 60; 35 is refused), 301 takes 10 (10 to 0) and 306 takes 60 (60 to 0; 59 is
// refused). Ids 300 and 307 change nothing.
TEST_F(RequestsTest, SecondsForTheOpponent) {
    struct Case {
        uint32_t own;
        int id;
        int32_t whiteBefore, blackBefore;
        bool sends;
        int32_t whiteAfter, blackAfter;
    } cases[] = {
        {BLACK, 304, 35, 0, false, 35, 0},
        {BLACK, 304, 100, 7, true, 60, 7},
        {BLACK, 301, 10, 0, true, 0, 0},
        {WHITE, 306, 5, 60, true, 5, 0},
        {WHITE, 306, 5, 59, false, 5, 59},
        {WHITE, 302, 0, -30, false, 0, -30},   // a negative count is below any amount
        {WHITE, 300, 0, 500, false, 0, 500},   // not a seconds command
        {WHITE, 307, 0, 500, false, 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetUp();
        // no game and no connection needed
        Connection.connected = 0;
        GameState.inGame = 0;
        GameState.ownSide = c.own;
        GameState.whiteClock = c.whiteBefore;
        GameState.blackClock = c.blackBefore;
        AddSecondsToOpponent(c.id);
        EXPECT_EQ(GameState.whiteClock, c.whiteAfter);
        EXPECT_EQ(GameState.blackClock, c.blackAfter);
        EXPECT_TRUE(FakeLogLines().empty());
        if (!c.sends) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].size(), ADD_SECONDS_SIZE);
        EXPECT_EQ(sent[0][0], MSG_ADD_SECONDS);
        // The message carries both clocks as they stand after the change, the untouched one
        // included.
        const AddSecondsMessage m = DecodeAddSeconds(sent[0].data());
        EXPECT_EQ(m.whiteClock, c.whiteAfter);
        EXPECT_EQ(m.blackClock, c.blackAfter);
    }
}

}  // namespace
