// Move attempt, check and mate, move text and promotion: pure chess over
// GameState. Nothing here shows, sounds or sends anything; a user move
// reports what it came to and its caller shows or sends that.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/game_state.h"

enum CheckState { CHECK_NONE = 0, CHECK_SINGLE = 1, CHECK_DOUBLE = 2, CHECK_MATE = 3 };

constexpr size_t MOVE_TEXT_SIZE = 100;

enum MoveOutcome {
    MOVE_IGNORED = 0,   // no move at all (off the board, same square, empty square)
    MOVE_NOT_IN_GAME,   // "Not in a game !", for the log
    MOVE_REFUSED,       // a rule refuses it: title and text of the box
    MOVE_MADE,          // carried out on the board
    MOVE_DROPPED,       // the game was replaced while the promotion was chosen
};

// What a user move came to.
struct MoveReport {
    MoveOutcome outcome = MOVE_IGNORED;
    const char* title = "";
    const char* text = "";
    uint32_t side = 0;
    bool castle = false;
    bool queenSide = false;
    Square from;
    Square to;
    Square passedOver = NO_SQUARE;   // the en passant square the move leaves
    int32_t promotion = 0;           // the new code, 0 when nothing was promoted
    int checkState = 0;              // CheckState of the side now to move
    char moveText[MOVE_TEXT_SIZE] = {};         // as the move list shows it
};

// Asked for the kind (2 knight .. 6 king) a pawn of `side` on its far rank
// becomes. It may run a dialog meanwhile; a game replaced during it drops the
// move. An answer out of range, or no chooser, takes the first choice.
using PromotionChooser = int (*)(uint32_t side);

// The move from GameState.moveFrom to GameState.moveTo.
// quiet=false, fullCheck=false: a user move, carried out on the board when
//   legal; `report` says what it came to.
// quiet=true, fullCheck=false: reach probe, true when the piece attacks the
//   square (pawns their two forward diagonals, kings their neighbours, the
//   others by geometry over a free path; the occupant of the square plays no part).
// quiet=true, fullCheck=true: step probe, true when the piece belongs to
//   GameState.sideToMove and the move is legal for it.
// Probes change nothing in GameState.
bool AttemptMove(bool quiet, bool fullCheck, MoveReport* report = nullptr, PromotionChooser choose = nullptr);

Square FindKing(uint32_t side);
struct AttackCount {
    int count = 0;
    Square first;
};
// Pieces of the other side than `side` that attack `target`.
AttackCount CountAttackers(uint32_t side, Square target);
int CountKingSteps(uint32_t side);
int KingDanger(uint32_t side, bool quick);
// The check mark of the move just applied, for the side now to move, with
// GameState.enPassant as that move left it (the receiver sets it first).
int MoveCheckState(uint32_t sideNowToMove);
// True when some piece of `side` has a legal move (a step probe succeeds).
// Castling is judged by this PC's castling flags, which is exact for the own
// side and harmless for the other side in check, where castling never helps.
bool SideHasLegalMove(uint32_t side);
bool SideHasCapture(uint32_t side);
bool SideHasNoPieces(uint32_t side);
// Giveaway: a side has no pieces left, so the game is over (the "Mate !" box).
bool GiveawayOver();

// Move text.
void SquareName(char* buffer, int row, int col);    // writes two characters and a NUL
void PieceLetter(char* buffer, int row, int col);   // letter and NUL, or nothing
// Column selectors of the move list: 901 white, 902 black.
constexpr int MOVE_COLUMN_WHITE = 901;
constexpr int MOVE_COLUMN_BLACK = 902;
inline int MoveColumn(uint32_t side) { return side == WHITE ? MOVE_COLUMN_WHITE : MOVE_COLUMN_BLACK; }
const char* CheckMark(int checkState);             // "", "+", "++", "#"
const char* PromotionLetter(int32_t code);         // "K","B","R","Q" or ""
// "<number>." followed by the piece letter, the from-square, "-" or ":" after
// the to-square's occupant, and the to-square; read from the board before the
// piece moves (an en passant victim already on the to-square).
void WriteMoveText(char* buffer, size_t size, uint32_t number, Square from, Square to);

// Promotion: 0 when `side` has no pawn on its far rank, else the new code on
// the board; also 0 when the game was replaced while the chooser ran.
// The pawn promoted is the first one of the side on its far rank, which
// need not be the piece that moved; the receiver of the move looks for it
// the same way.
int32_t PromotePawn(uint32_t side, PromotionChooser choose);
// The first choice: the king in Giveaway, else the queen.
int FirstPromotionKind();
inline int FarRank(uint32_t side) { return side == WHITE ? 7 : 0; }
// Column of the first pawn of `side` on its far rank, -1 when there is none.
int FarRankPawnColumn(uint32_t side);
