// The board, the piece codes and the one record of the running game.
// rules/ is the layer above platform/: pure chess over this record, with no
// box, log, sound, socket or Qt; every layer above may include it.
#pragma once

#include <cstdint>

enum PieceCode : int32_t {
    EMPTY = 0,
    W_PAWN = 1, W_KNIGHT = 2, W_BISHOP = 3, W_ROOK = 4, W_QUEEN = 5, W_KING = 6,
    NO_PIECE_7 = 7,   // never produced here; behaves as empty wherever it is met
    B_PAWN = 8, B_KNIGHT = 9, B_BISHOP = 10, B_ROOK = 11, B_QUEEN = 12, B_KING = 13,
};

constexpr uint32_t WHITE = 0;
constexpr uint32_t BLACK = 1;
constexpr int BOARD_CELLS = 81;

struct Square {
    int32_t row = -1;
    int32_t col = -1;
};
constexpr Square NO_SQUARE{-1, -1};
inline bool IsNoSquare(Square s) { return s.row == -1 && s.col == -1; }
inline bool OnBoard(int row, int col) { return row >= 0 && row < 8 && col >= 0 && col < 8; }
inline int CellIndex(int row, int col) { return row * 9 + col; }
inline uint32_t OtherSide(uint32_t side) { return side == 0 ? 1u : 0u; }

// A move or castling this PC sent, as the peer will judge it on arrival.
struct SentMove {
    uint32_t game = 0;          // gameSerial when it was sent
    uint8_t castle = 0;
    uint8_t queenSide = 0;
    Square from;
    Square to;
    int32_t promotion = 0;
};
constexpr uint32_t SENT_MOVES_KEPT = 32;

struct GameStateRecord {
    int32_t board[BOARD_CELLS] = {};
    Square moveFrom;
    Square moveTo;
    Square enPassant;
    uint8_t inGame = 0;
    uint32_t sideToMove = 0;
    uint32_t ownSide = 0;
    uint8_t giveaway = 0;
    uint8_t kingMoved = 0;
    uint8_t rookMovedCol0 = 0;
    uint8_t rookMovedCol7 = 0;
    uint32_t whiteMoveCount = 0;
    uint32_t blackMoveCount = 0;
    int32_t lastMove[4] = {};   // from row, from col, to row, to col; all 0 when cleared
    // Counts the games started and loaded on this PC, so that a dialog or an
    // answer can tell that the game it belongs to was replaced meanwhile.
    uint32_t gameSerial = 0;
    // Server: client moves made before the client learned of the running
    // game that may still come; the wire cannot tell them from moves of this
    // game. Each turn the client had in a game it left and no move of which
    // came may have sent one. For the running game: the client's turns (its
    // first, one per move of ours and per move of its taken back) and its
    // moves that came, the older ones not counted.
    uint32_t peerMovesMayCross = 0;
    uint32_t peerTurns = 0;
    uint32_t peerMovesCame = 0;
    // Server: the serial of the last game in which it said so.
    uint32_t crossingLoggedGame = 0;
    // Client: its moves sent and not yet known to have reached the server,
    // oldest first; each may still be taken into any later game.
    SentMove sentMoves[SENT_MOVES_KEPT];
    uint32_t sentMoveCount = 0;
    uint32_t sentMovesDropped = 0;   // more than are kept, the oldest first
    // Client, for the running game: the server's moves that came, whether it
    // was to move first, the take-backs of its own moves we granted, our
    // moves from earlier games not known to have arrived at its start, and
    // our moves of this game known to have arrived.
    uint32_t peerMovesHere = 0;
    uint8_t peerMovedFirst = 0;
    uint32_t peerTakeBacksGranted = 0;
    uint32_t olderSentMovesAtStart = 0;
    uint32_t sentMovesArrivedHere = 0;
    // time control and clocks
    uint8_t blitz = 0;
    uint8_t noTime = 0;
    uint32_t whiteMinutes = 0;
    uint32_t blackMinutes = 0;
    uint32_t incrementSeconds = 0;
    int32_t whiteClock = 0;     // seconds used; can go below 0 in blitz
    int32_t blackClock = 0;
};

extern GameStateRecord GameState;

// No game reaches this many moves of one side (the longest possible game is
// far shorter); a larger count from a file or the peer is refused.
constexpr uint32_t MAX_MOVE_COUNT = 10000;
// Counts one more move of `side`, never past MAX_MOVE_COUNT; the new count.
uint32_t CountMove(uint32_t side);

// Back to the program-start values (tests and start-up).
void ClearGameState();
// All 81 cells 0, lastMove cleared, start position.
void ResetBoard();
// -1 for an empty cell (0 or 7), 0 for white (1..6), 1 otherwise.
int SideAt(int row, int col);
// The start of a game on either PC: white to move, counters, clocks and the
// last move at zero, castling rights back, no en passant square; a new
// game serial.
void BeginGameState();
// The squares the last-move marker joins.
void SetLastMove(int32_t fromRow, int32_t fromCol, int32_t toRow, int32_t toCol);
// Server, about to replace the game: counts the client's moves of it that
// may still be on their way (see peerMovesMayCross).
void CountPeerMovesOnTheirWay();
// A game starts with `firstMover` to move: the client's turns begin.
void StartPeerTurns(uint32_t firstMover);
// A move of the peer's came; true when it may be one made before the peer
// learned of this game.
bool PeerMoveCame();
// Keeps a move or castling this PC just sent (see sentMoves).
void NoteSentMove(const SentMove& m);
// Side of a code: -1 none, 0 white, 1 black.
int SideOfCode(int32_t code);
// 1 pawn .. 6 king for a piece code, 0 for empty or unknown.
int KindOfCode(int32_t code);
