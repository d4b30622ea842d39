// The one undo point a take-back needs: the position before the last move
// made or received.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "rules/game_state.h"

struct UndoPoint {
    bool valid = false;
    uint32_t mover = 0;
    GameStateRecord state;                             // before the move
    // The move list's rows before the move; the list is not the rules' to
    // read, so whoever shows it keeps them here.
    std::vector<std::array<std::string, 3>> moveList;
    // The clocks both PCs had from the move message before this move; each
    // PC's own clocks in `state` have ticked on by then and may differ.
    int32_t agreedWhiteClock = 0;
    int32_t agreedBlackClock = 0;
};

extern UndoPoint LastMoveUndo;

// The clock pair that the last move message set alike on both PCs: the pair
// this PC sent with its move or took over from the peer's. The start of a
// game and a loaded game set it as well.
void SetAgreedClocks(int32_t whiteClock, int32_t blackClock);

// Called just before a move (local or received) changes the game.
void SaveUndoPoint(uint32_t mover);
// Puts back the board, side to move, counters, castling flags, en passant
// square and last move of the undo point, and the agreed clocks from before
// the move; false when there is none. The point is used up (its move list
// rows stay for the caller to show).
bool UndoLastMove();
void ForgetUndoPoint();
