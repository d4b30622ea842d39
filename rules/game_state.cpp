/*
 * Keeps the single GameStateRecord and the helpers that reset it, lay out the start position and
 * keep count of moves crossing between the two PCs. Cells are indexed row * 9 + col, so only rows
 * and columns 0..7 hold pieces and the spare cells stay 0; piece codes split at 7 into white 1..6
 * and black 8..13. BeginGameState resets the per-game counters and restarts the peer's turns, so a
 * server replacing a game calls CountPeerMovesOnTheirWay before it, while peerTurns and
 * peerMovesCame still describe the old game.
 */
#include "rules/game_state.h"

#include "rules/pgn.h"

GameStateRecord GameState;

void ClearGameState() { GameState = GameStateRecord(); }

void ResetBoard() {
    // White's back rank as piece codes, from column 0 to column 7; adding 7 gives the black piece,
    // e.g. king 6 + 7 = 13, B_KING on column 4.
    static const int32_t backRow[8] = {4, 2, 3, 5, 6, 3, 2, 4};
    // All 81 cells are cleared first, so the spare row and column are 0 as well as the middle
    // ranks.
    for (int32_t& cell : GameState.board) cell = 0;
    for (int32_t& v : GameState.lastMove) v = 0;
    for (int c = 0; c < 8; ++c) {
        GameState.board[CellIndex(0, c)] = backRow[c];
        GameState.board[CellIndex(1, c)] = W_PAWN;
        GameState.board[CellIndex(6, c)] = B_PAWN;
        GameState.board[CellIndex(7, c)] = backRow[c] + 7;
    }
}

void SetLastMove(int32_t fromRow, int32_t fromCol, int32_t toRow, int32_t toCol) {
    GameState.lastMove[0] = fromRow;
    GameState.lastMove[1] = fromCol;
    GameState.lastMove[2] = toRow;
    GameState.lastMove[3] = toCol;
}

void BeginGameState() {
    // The serial moves first, so anything holding the old serial sees that its game was replaced;
    // the board itself is not touched here.
    ++GameState.gameSerial;
    for (int32_t& v : GameState.lastMove) v = 0;
    GameState.sideToMove = WHITE;
    GameState.whiteMoveCount = 0;
    GameState.blackMoveCount = 0;
    GameState.whiteClock = 0;
    GameState.blackClock = 0;
    GameState.kingMoved = 0;
    GameState.rookMovedCol0 = 0;
    GameState.rookMovedCol7 = 0;
    GameState.enPassant = NO_SQUARE;
    StartPeerTurns(WHITE);
    RecordGameStart();
}

// Turns the peer had minus moves of it that came are moves still possibly on their way; e.g. 3
// turns and 1 arrival add 2. The guard keeps the unsigned difference from wrapping.
void CountPeerMovesOnTheirWay() {
    if (GameState.peerTurns > GameState.peerMovesCame)
        GameState.peerMovesMayCross += GameState.peerTurns - GameState.peerMovesCame;
}

void StartPeerTurns(uint32_t firstMover) {
    // 1 when the peer moves first, else 0; peerMovesMayCross is left alone so earlier games'
    // stragglers stay counted.
    GameState.peerTurns = firstMover != GameState.ownSide ? 1 : 0;
    GameState.peerMovesCame = 0;
}

// The peer's moves come in the order it sent them: the older ones first.
bool PeerMoveCame() {
    // While stragglers are expected, each arrival uses one up and is treated as an old move; e.g.
    // with 2 expected, the next two arrivals return true.
    if (GameState.peerMovesMayCross > 0) {
        --GameState.peerMovesMayCross;
        return true;
    }
    ++GameState.peerMovesCame;
    return false;
}

void NoteSentMove(const SentMove& m) {
    // When all 32 slots are full, the oldest is shifted out and counted as dropped before the new
    // move is appended.
    if (GameState.sentMoveCount == SENT_MOVES_KEPT) {
        for (uint32_t i = 1; i < SENT_MOVES_KEPT; ++i) GameState.sentMoves[i - 1] = GameState.sentMoves[i];
        --GameState.sentMoveCount;
        ++GameState.sentMovesDropped;
    }
    GameState.sentMoves[GameState.sentMoveCount++] = m;
}

int SideOfCode(int32_t code) {
    // Codes 0 and 7 have no side; every other value, even one outside 1..13, is white below 7 and
    // black above, e.g. 20 gives 1.
    if (code == 0 || code == 7) return -1;
    return code < 7 ? 0 : 1;
}

int SideAt(int row, int col) { return SideOfCode(GameState.board[CellIndex(row, col)]); }

int KindOfCode(int32_t code) {
    // Black codes 8..13 map onto the same kinds as white, e.g. 12 - 7 = 5 for a queen.
    if (code >= 1 && code <= 6) return code;
    if (code >= 8 && code <= 13) return code - 7;
    return 0;
}

uint32_t CountMove(uint32_t side) {
    uint32_t& count = side == WHITE ? GameState.whiteMoveCount : GameState.blackMoveCount;
    // Saturates at MAX_MOVE_COUNT rather than wrapping; the returned count is what move texts show
    // as the move number.
    if (count < MAX_MOVE_COUNT) ++count;
    return count;
}
