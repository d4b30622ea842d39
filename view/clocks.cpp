// The game clocks: one timer on the UI thread charges the side to move a
// second at a time and ends the game when a side is over its time.
#include "view/clocks.h"

#include <climits>
#include <cstdio>

#include "platform/platform.h"
#include "rules/game_state.h"
#include "rules/pgn.h"

int clockTimerId = 0;

void StopClockTimer() {
    if (!IsUiThread()) {
        PostToUiThread([] { StopClockTimer(); });
        return;
    }
    if (clockTimerId != 0) StopTimer(clockTimerId);
    clockTimerId = 0;
}

void StartClockTimer() {
    if (!IsUiThread()) {
        PostToUiThread([] { StartClockTimer(); });
        return;
    }
    StopClockTimer();
    clockTimerId = StartTimer(1000, ClockTick);
}

void FormatClock(char* buffer, size_t size, int64_t seconds) {
    if (buffer == nullptr || size == 0) return;
    const char* sign = seconds < 0 ? "-" : "";
    // Negate in unsigned arithmetic: the most negative value has no positive twin.
    const unsigned long long s =
        seconds < 0 ? 0ULL - static_cast<unsigned long long>(seconds) : static_cast<unsigned long long>(seconds);
    if (s < 60) {
        snprintf(buffer, size, "%s0:00:%02llu", sign, s);
        return;
    }
    const unsigned long long m = s / 60, r = s % 60;
    if (m < 60) {
        snprintf(buffer, size, "%s0:%02llu:%02llu", sign, m, r);
        return;
    }
    snprintf(buffer, size, "%s%02llu:%02llu:%02llu", sign, m / 60, m % 60, r);
}

namespace {

int64_t LimitSeconds(uint32_t minutes) { return static_cast<int64_t>(minutes) * 60; }

void ShowClock(int column, int32_t used, uint32_t minutes) {
    const int64_t shown = GameState.blitz ? LimitSeconds(minutes) - used : used;
    char text[1000] = {};
    FormatClock(text, sizeof text, shown);
    ClockListSetCell(column, text);
}

bool TimedOut(int32_t used, uint32_t minutes, uint32_t moveCount) {
    if (used <= LimitSeconds(minutes)) return false;
    // In "40-moves" a side that has made its 40 moves is safe from the clock.
    return GameState.blitz || moveCount < 40;
}

}  // namespace

void ClockTick(int timerId) {
    if (!GameState.inGame || GameState.noTime) return;

    int32_t& running = GameState.sideToMove == 0 ? GameState.whiteClock : GameState.blackClock;
    if (running < INT32_MAX) ++running;   // a peer may have sent any value

    ShowClock(1, GameState.whiteClock, GameState.whiteMinutes);
    ShowClock(2, GameState.blackClock, GameState.blackMinutes);

    const char* text = nullptr;
    if (TimedOut(GameState.whiteClock, GameState.whiteMinutes, GameState.whiteMoveCount))
        text = "Black is winner : White Timeout !";
    else if (TimedOut(GameState.blackClock, GameState.blackMinutes, GameState.blackMoveCount))
        text = "White is winner : Black Timeout !";
    if (text == nullptr) return;

    StopTimer(timerId);
    if (timerId == clockTimerId) clockTimerId = 0;
    // The game is over before the box opens: a new game that starts while
    // the box is still up must not be ended when it closes.
    GameState.inGame = 0;
    SetGameResult(text[0] == 'B' ? "0-1" : "1-0");
    ShowBox("Message", text);
}
