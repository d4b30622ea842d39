/*
 * Holds the single undo point and the clock pair both PCs last agreed on. SaveUndoPoint snapshots
 * the whole record together with the agreed pair just before a move; UndoLastMove copies back only
 * the position fields and counters, sets both clocks to the saved agreed pair and spends the
 * point, so a second undo without a new save returns false. Fields such as gameSerial, inGame and
 * the peer counters are not restored.
 */
#include "rules/history.h"

UndoPoint LastMoveUndo;

namespace {
// Zero until SetAgreedClocks is first called.
int32_t agreedWhiteClock = 0;
int32_t agreedBlackClock = 0;
}

void SetAgreedClocks(int32_t whiteClock, int32_t blackClock) {
    agreedWhiteClock = whiteClock;
    agreedBlackClock = blackClock;
}

void SaveUndoPoint(uint32_t mover) {
    LastMoveUndo.valid = true;
    LastMoveUndo.mover = mover;
    LastMoveUndo.state = GameState;
    LastMoveUndo.agreedWhiteClock = agreedWhiteClock;
    LastMoveUndo.agreedBlackClock = agreedBlackClock;
    // Emptied here; the list's owner fills it after this call.
    LastMoveUndo.moveList.clear();
}

bool UndoLastMove() {
    if (!LastMoveUndo.valid) return false;
    const GameStateRecord& s = LastMoveUndo.state;
    for (int i = 0; i < BOARD_CELLS; ++i) GameState.board[i] = s.board[i];
    GameState.sideToMove = s.sideToMove;
    GameState.whiteMoveCount = s.whiteMoveCount;
    GameState.blackMoveCount = s.blackMoveCount;
    GameState.kingMoved = s.kingMoved;
    GameState.rookMovedCol0 = s.rookMovedCol0;
    GameState.rookMovedCol7 = s.rookMovedCol7;
    GameState.enPassant = s.enPassant;
    for (int i = 0; i < 4; ++i) GameState.lastMove[i] = s.lastMove[i];
    // Not this PC's clocks of the moment before the move: the peer's have
    // ticked differently. Both PCs go back to the pair they last shared.
    GameState.whiteClock = LastMoveUndo.agreedWhiteClock;
    GameState.blackClock = LastMoveUndo.agreedBlackClock;
    // The restored pair becomes the agreed one, so the next saved point records it.
    SetAgreedClocks(LastMoveUndo.agreedWhiteClock, LastMoveUndo.agreedBlackClock);
    // Any half-entered move is dropped along with the undone one.
    GameState.moveFrom = NO_SQUARE;
    GameState.moveTo = NO_SQUARE;
    LastMoveUndo.valid = false;
    return true;
}

void ForgetUndoPoint() { LastMoveUndo.valid = false; }
