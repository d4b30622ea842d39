#include "rules/history.h"

#include "platform/platform.h"

UndoPoint LastMoveUndo;

namespace {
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
    LastMoveUndo.moveList.clear();
    const int rows = MoveListRowCount();
    for (int r = 0; r < rows; ++r)
        LastMoveUndo.moveList.push_back({MoveListCell(r, 0), MoveListCell(r, 1), MoveListCell(r, 2)});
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
    SetAgreedClocks(LastMoveUndo.agreedWhiteClock, LastMoveUndo.agreedBlackClock);
    GameState.moveFrom = NO_SQUARE;
    GameState.moveTo = NO_SQUARE;
    MoveListClear();
    for (size_t r = 0; r < LastMoveUndo.moveList.size(); ++r) {
        const auto& row = LastMoveUndo.moveList[r];
        MoveListInsertRow(static_cast<int>(r), row[0].c_str());
        MoveListSetCell(static_cast<int>(r), 1, row[1].c_str());
        MoveListSetCell(static_cast<int>(r), 2, row[2].c_str());
    }
    MoveListScrollToBottom();
    LastMoveUndo.valid = false;
    RepaintMainWindow();
    return true;
}

void ForgetUndoPoint() { LastMoveUndo.valid = false; }
