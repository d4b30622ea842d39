// The game clocks, driven tick by tick through the headless platform's timers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "view/clocks.h"

namespace {

// Forty-moves is the case where neither blitz nor noTime is set.
enum Control { FORTY_MOVES, BLITZ, NO_TIME };

// Clock fixture. clockTimerId is zeroed so no test inherits a timer id from the one before.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        ClearGameState();
        clockTimerId = 0;
    }

    // Both clocks count seconds used, starting at zero with white to move. In blitz the shown text
    // is minutes * 60 minus the used seconds; in forty-moves it is the used seconds. The timer is
    // started last, after the state it reads is in place.
    void NewGame(Control control, uint32_t whiteMinutes, uint32_t blackMinutes, uint32_t increment = 0) {
        GameState.blitz = control == BLITZ;
        GameState.noTime = control == NO_TIME;
        GameState.whiteMinutes = whiteMinutes;
        GameState.blackMinutes = blackMinutes;
        GameState.incrementSeconds = increment;
        GameState.whiteClock = GameState.blackClock = 0;
        GameState.whiteMoveCount = GameState.blackMoveCount = 0;
        GameState.sideToMove = WHITE;
        GameState.inGame = 1;
        StartClockTimer();
    }

    // Fires the running clock timer n times (nothing when none runs).
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            const auto timers = FakeTimers();
            if (timers.empty()) return;
            FakeFireTimer(timers.front().id);
        }
    }

    // A move as the mover's PC makes it, as far as the clocks are concerned.
    void MoveMade() {
        if (GameState.sideToMove == WHITE) {
            ++GameState.whiteMoveCount;
            if (GameState.blitz) GameState.whiteClock -= static_cast<int32_t>(GameState.incrementSeconds);
        } else {
            ++GameState.blackMoveCount;
            if (GameState.blitz) GameState.blackClock -= static_cast<int32_t>(GameState.incrementSeconds);
        }
        GameState.sideToMove = OtherSide(GameState.sideToMove);
    }

    // Column 1 of the clock list is white's text and column 2 is black's.
    static std::string WhiteText() { return ClockListCell(1); }
    static std::string BlackText() { return ClockListCell(2); }
};

// A 10-minute limit is 600 seconds. The ticks run 1 + 1 + 598 = 600 without a box, and the 601st
// is the first second over the limit, which ends the game. The winner named is the side whose
// clock did not run out.
TEST_F(ClockTest, FortyMovesTimeoutComesOnceAtTheFirstSecondOverTheLimit) {
    struct Case {
        uint32_t side;
        const char* text;
    } cases[] = {
        {WHITE, "Black is winner : White Timeout !"},
        {BLACK, "White is winner : Black Timeout !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        NewGame(FORTY_MOVES, 10, 10);
        // Set after NewGame so that only this side's clock is charged.
        GameState.sideToMove = c.side;
        Tick();
        EXPECT_EQ(c.side == WHITE ? WhiteText() : BlackText(), "0:00:01");
        EXPECT_EQ(c.side == WHITE ? BlackText() : WhiteText(), "0:00:00");
        Tick();
        EXPECT_EQ(c.side == WHITE ? WhiteText() : BlackText(), "0:00:02");
        Tick(598);
        EXPECT_TRUE(FakeBoxes().empty()) << "600 seconds are within 10 minutes";
        EXPECT_EQ(RunningTimerCount(), 1);

        Tick();   // second 601
        ASSERT_EQ(FakeBoxes().size(), 1u);
        EXPECT_EQ(FakeBoxes()[0].title, "Message");
        EXPECT_EQ(FakeBoxes()[0].text, c.text);
        EXPECT_EQ(FakeBoxes()[0].buttons, BOX_OK);
        EXPECT_EQ(c.side == WHITE ? WhiteText() : BlackText(), "0:10:01");
        EXPECT_FALSE(GameState.inGame);
        EXPECT_EQ(RunningTimerCount(), 0) << "the timeout stops the ticks";
        EXPECT_EQ(clockTimerId, 0);

        // A stray late tick changes nothing now that the game is over.
        const int32_t used = c.side == WHITE ? GameState.whiteClock : GameState.blackClock;
        // Called directly with an arbitrary id once the game is over. Neither the box count nor
        // the used time may change.
        ClockTick(12345);
        EXPECT_EQ(FakeBoxes().size(), 1u);
        EXPECT_EQ(c.side == WHITE ? GameState.whiteClock : GameState.blackClock, used);
    }
}

// In forty-moves, 40 moves made lift the limit. White runs 100 seconds against a 1-minute limit
// with no box and the clock still counting.
TEST_F(ClockTest, FortyMovesDoneMeansNoTimeoutButTheClockRunsOn) {
    NewGame(FORTY_MOVES, 1, 1);
    GameState.whiteMoveCount = 40;
    Tick(100);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(GameState.whiteClock, 100);
    EXPECT_EQ(WhiteText(), "0:01:40");
    EXPECT_TRUE(GameState.inGame);

    // Black, one move short of 40, is not protected.
    GameState.blackMoveCount = 39;
    GameState.sideToMove = BLACK;
    Tick(61);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].text, "White is winner : Black Timeout !");
}

// Trace: 5 ticks give white 5, and the 2-second credit leaves 3. One tick on black shows white 600
// - 3 = 0:09:57 and black 0:09:59. Black's move after 1 second leaves 1 - 2 = -1, shown as 600 + 1
// = 0:10:01.
TEST_F(ClockTest, BlitzShowsTheTimeLeftWithTheCreditOfEachMove) {
    NewGame(BLITZ, 10, 10, 2);
    Tick();
    EXPECT_EQ(WhiteText(), "0:09:59");
    EXPECT_EQ(BlackText(), "0:10:00");
    Tick(4);
    MoveMade();   // after 5 seconds, 2 credited
    EXPECT_EQ(GameState.whiteClock, 3);
    Tick();
    EXPECT_EQ(WhiteText(), "0:09:57");
    EXPECT_EQ(BlackText(), "0:09:59");

    // A move faster than the credit leaves more than the starting time.
    MoveMade();   // black after 1 second: clock -1
    Tick();
    EXPECT_EQ(BlackText(), "0:10:01");
    EXPECT_EQ(WhiteText(), "0:09:56");
    EXPECT_TRUE(FakeBoxes().empty());
}

// 62 + 1 = 63 seconds used against 60 leaves -3, which is shown with a minus sign and ends the
// game in the same tick.
TEST_F(ClockTest, BlitzRunOutShowsAMinusSignBeforeTheBox) {
    NewGame(BLITZ, 1, 5);
    GameState.whiteClock = 62;
    Tick();
    EXPECT_EQ(WhiteText(), "-0:00:03");
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].text, "Black is winner : White Timeout !");

    // In blitz the number of moves made gives no protection.
    SetUp();
    // Zero minutes: one tick leaves -1 and the timeout, despite 50 moves made.
    NewGame(BLITZ, 0, 0);
    GameState.whiteMoveCount = 50;
    Tick();
    EXPECT_EQ(WhiteText(), "-0:00:01");
    EXPECT_EQ(FakeBoxes().size(), 1u);
}

// The limit, UINT32_MAX * 60 seconds, exceeds int32. Three ticks from INT32_MAX - 1 stop at
// INT32_MAX, and the shown rest is computed in 64 bits.
TEST_F(ClockTest, HugeMinutesNeitherOverflowNorTimeOut) {
    NewGame(BLITZ, UINT32_MAX, UINT32_MAX);
    GameState.whiteClock = INT32_MAX - 1;
    Tick(3);   // saturates instead of wrapping into a negative count
    EXPECT_EQ(GameState.whiteClock, INT32_MAX);
    EXPECT_TRUE(FakeBoxes().empty());
    char expected[64];
    FormatClock(expected, sizeof expected, static_cast<int64_t>(UINT32_MAX) * 60 - INT32_MAX);
    EXPECT_EQ(WhiteText(), expected);

    // The same in "40-moves": used time against the wide limit.
    SetUp();
    // Forty-moves with the same wide limit: used time near INT32_MAX is still under it, so no box.
    NewGame(FORTY_MOVES, UINT32_MAX, 0);
    GameState.whiteClock = INT32_MAX - 1;
    Tick(2);
    EXPECT_TRUE(FakeBoxes().empty());
}

// Under no time the ticks keep arriving but change neither the clock nor the texts, and the timer
// keeps running.
TEST_F(ClockTest, NoTimeLeavesTheTextsAndNeverEnds) {
    ClockListSetCell(1, "0:03:00");
    ClockListSetCell(2, "0:04:00");
    NewGame(NO_TIME, 0, 0);
    GameState.whiteClock = 5000;
    Tick(700);
    EXPECT_EQ(WhiteText(), "0:03:00") << "texts of the previous game stay";
    EXPECT_EQ(BlackText(), "0:04:00");
    EXPECT_EQ(GameState.whiteClock, 5000);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(GameState.inGame);
    EXPECT_EQ(RunningTimerCount(), 1);
}

// FakeReset left the cell empty. Ticks with no game running neither charge nor draw.
TEST_F(ClockTest, TicksOutsideAGameDoNothing) {
    NewGame(FORTY_MOVES, 0, 0);
    GameState.inGame = 0;
    Tick(5);
    EXPECT_EQ(GameState.whiteClock, 0);
    EXPECT_EQ(WhiteText(), "");
    EXPECT_TRUE(FakeBoxes().empty());
}

// Both clocks are far over the limit with black to move. The first tick charges black once, to
// 501, then checks white first, announces only white's timeout and stops the timer. The remaining
// two Tick rounds find no timer and return.
TEST_F(ClockTest, BothOverTheLimitAnnouncesWhiteOnly) {
    for (Control control : {FORTY_MOVES, BLITZ}) {
        SetUp();
        NewGame(control, 1, 1);
        GameState.whiteClock = 500;
        GameState.blackClock = 500;
        GameState.sideToMove = BLACK;
        Tick(3);
        ASSERT_EQ(FakeBoxes().size(), 1u);
        EXPECT_EQ(FakeBoxes()[0].text, "Black is winner : White Timeout !");
        EXPECT_EQ(GameState.blackClock, 501) << "black was charged before the test";
    }
}

// Repeated starts leave a single 1000 ms timer whose id is clockTimerId. A stop resets the id to
// 0, and a second stop with nothing running changes nothing.
TEST_F(ClockTest, ExactlyOneTimerRunsAfterSeveralStarts) {
    StartClockTimer();
    StartClockTimer();
    StartClockTimer();
    const auto timers = FakeTimers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].id, clockTimerId);
    EXPECT_EQ(timers[0].milliseconds, 1000);
    StopClockTimer();
    EXPECT_EQ(RunningTimerCount(), 0);
    EXPECT_EQ(clockTimerId, 0);
    StopClockTimer();   // nothing running: harmless
    EXPECT_EQ(RunningTimerCount(), 0);
}

// Stop and start calls made on a worker thread are carried out on the UI thread. Pumping until a
// pump handles nothing leaves exactly one timer, the one recorded in clockTimerId.
TEST_F(ClockTest, StartsFromAnotherThreadReachTheUiThreadsTimer) {
    StartClockTimer();
    std::thread worker([] {
        StopClockTimer();
        StartClockTimer();
        StartClockTimer();
    });
    worker.join();
    while (FakePumpUi(0) > 0) {
    }
    ASSERT_EQ(RunningTimerCount(), 1);
    EXPECT_EQ(FakeTimers()[0].id, clockTimerId);
}

// Under an hour the hours show as a single 0. From one hour they are padded to two digits, and
// they widen as needed. Negative values get a leading minus. Example: INT32_MIN is 2147483648
// seconds, which is 596523 hours (2147482800 s) plus 848 s, or 14:08. INT64_MIN is also formatted
// without overflow.
TEST(FormatClock, Forms) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},
        {59, "0:00:59"},
        {60, "0:01:00"},
        {61, "0:01:01"},
        {600, "0:10:00"},
        {3599, "0:59:59"},
        {3600, "01:00:00"},
        {36000, "10:00:00"},
        {125 * 3600, "125:00:00"},
        {125 * 3600 + 61, "125:01:01"},
        {-1, "-0:00:01"},
        {-3, "-0:00:03"},
        {-61, "-0:01:01"},
        {-3600, "-01:00:00"},
        {INT32_MIN, "-596523:14:08"},
        {INT64_MIN, "-2562047788015215:30:08"},
    };
    for (const Case& c : cases) {
        char buffer[1000];
        // Prefilled with 'x' so a missing terminator would show in the comparison.
        memset(buffer, 'x', sizeof buffer);
        FormatClock(buffer, sizeof buffer, c.seconds);
        EXPECT_STREQ(buffer, c.text) << c.seconds;
    }
}

// With 5 bytes, "10:00:00" is cut to 4 characters plus the terminator, and byte 5 stays untouched.
TEST(FormatClock, StaysInsideASmallBuffer) {
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    FormatClock(buffer, 5, 36000);
    EXPECT_STREQ(buffer, "10:0");
    EXPECT_EQ(buffer[5], 'x');
}

}  // namespace
