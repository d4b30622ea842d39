// Move attempt, check and mate, move text and promotion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/game_state.h"

enum CheckState { CHECK_NONE = 0, CHECK_SINGLE = 1, CHECK_DOUBLE = 2, CHECK_MATE = 3 };

// The move from GameState.moveFrom to GameState.moveTo.
// quiet=false, fullCheck=false: a user move, with messages, carried out when legal.
// quiet=true, fullCheck=false: reach probe.  quiet=true, fullCheck=true: step probe.
bool AttemptMove(bool quiet, bool fullCheck);

Square FindKing(uint32_t side);
struct AttackCount {
    int count = 0;
    Square first;
};
// Pieces of the other side than `side` that attack `target`.
AttackCount CountAttackers(uint32_t side, Square target);
int CountKingSteps(uint32_t side);
int KingDanger(uint32_t side, bool quick);
bool SideHasCapture(uint32_t side);
bool SideHasNoPieces(uint32_t side);

// Move text.
constexpr size_t MOVE_TEXT_SIZE = 100;
void SquareName(char* buffer, int row, int col);    // writes two characters
void PieceLetter(char* buffer, int row, int col);   // letter and NUL, or nothing
void AddMoveToList(int columnSelector, const char* text);   // 901 white, 902 black
constexpr int MOVE_COLUMN_WHITE = 901;
constexpr int MOVE_COLUMN_BLACK = 902;
const char* CheckMark(int checkState);             // "", "+", "++", "#"
const char* PromotionLetter(int32_t code);         // "K","B","R","Q" or ""

// Promotion: 0 when nothing was promoted, else the new code on the board.
int32_t PromotePawn(uint32_t side);
