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
    std::vector<std::array<std::string, 3>> moveList;  // rows before the move
};

extern UndoPoint LastMoveUndo;

// Called just before a move (local or received) changes the game.
void SaveUndoPoint(uint32_t mover);
// Puts back the board, side to move, counters, castling flags, en passant
// square, last move, clocks and move list of the undo point; false when
// there is none. The point is used up.
bool UndoLastMove();
void ForgetUndoPoint();
