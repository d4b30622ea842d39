/*
 * Resets the program to its start state before each fuzz input, then checks afterwards that the
 * game state stayed in range. FuzzFreshProgram must run first. It resets the fake platform, drops
 * every peer message, and clears the game, undo, view, clock and move list state. It then applies
 * the flag bits and installs a box hook. FuzzCheckState checks the live record, the undo record
 * when it is valid, and the move list row count, stopping at the first bad value.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "net/connection.h"
#include "net/new_game.h"
#include "net/peer.h"
#include "net/saved_game.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "view/board_view.h"
#include "view/clocks.h"

namespace {

// Aborting makes the fuzzer record the input as a crash, with the stderr line naming the field and
// its value.
[[noreturn]] void Broken(const char* what, long value) {
    fprintf(stderr, "broken game state: %s (%ld)\n", what, value);
    abort();
}

// A square passes when it is the no-square marker or lies on the board.
bool SquareOrNone(Square s) { return IsNoSquare(s) || OnBoard(s.row, s.col); }

// Every cell must be a code from EMPTY to B_KING, both sides at most BLACK, both move counts at
// most MAX_MOVE_COUNT, every lastMove entry 0..7 and inGame 0 or 1.
void CheckRecord(const GameStateRecord& g) {
    for (int i = 0; i < BOARD_CELLS; ++i)
        if (g.board[i] < EMPTY || g.board[i] > B_KING) Broken("board cell code", g.board[i]);
    if (g.sideToMove > BLACK) Broken("side to move", g.sideToMove);
    if (g.ownSide > BLACK) Broken("own side", g.ownSide);
    if (g.whiteMoveCount > MAX_MOVE_COUNT) Broken("white move count", g.whiteMoveCount);
    if (g.blackMoveCount > MAX_MOVE_COUNT) Broken("black move count", g.blackMoveCount);
    // A square is reported as row*100+col, so row 2 column 4 prints as 204.
    if (!SquareOrNone(g.enPassant)) Broken("en passant square", g.enPassant.row * 100 + g.enPassant.col);
    if (!SquareOrNone(g.moveFrom)) Broken("move from", g.moveFrom.row * 100 + g.moveFrom.col);
    if (!SquareOrNone(g.moveTo)) Broken("move to", g.moveTo.row * 100 + g.moveTo.col);
    for (int32_t v : g.lastMove)
        if (v < 0 || v > 7) Broken("last move square", v);
    if (g.inGame > 1) Broken("in game", g.inGame);
}

}  // namespace

void FuzzFreshProgram(uint8_t flags) {
    FakeReset();
    FakeLeaveOutSound();
    SetPeerSink([](const uint8_t*, size_t) {});
    ClearGameState();
    ForgetUndoPoint();
    BoardView = BoardViewRecord();
    EditMode = (flags & FUZZ_EDIT_MODE) != 0;
    clockTimerId = 0;
    receiveThreadStarted = false;
    MoveListClear();
    ResetBoard();
    // The flags come after the clears and ResetBoard, so their fields are set last.
    Connection.role = (flags & FUZZ_SERVER) ? ROLE_SERVER : ROLE_CLIENT;
    Connection.connected = 1;
    GameState.inGame = (flags & FUZZ_IN_GAME) ? 1 : 0;
    GameState.ownSide = (flags & FUZZ_OWN_BLACK) ? BLACK : WHITE;
    GameState.sideToMove = (flags & FUZZ_BLACK_TO_MOVE) ? BLACK : WHITE;
    GameState.blitz = (flags & FUZZ_BLITZ) ? 1 : 0;
    // noTime is always the opposite of blitz, so no flag combination gives the 40-moves mode.
    GameState.noTime = GameState.blitz ? 0 : 1;
    const int answer = (flags & FUZZ_ANSWER_YES) ? ANSWER_YES : ANSWER_NO;
    // Yes/no boxes get the answer the flag picked; every other kind of box gets ANSWER_OK.
    SetMessageBoxHook([answer](const MessageBoxCall& call) { return call.buttons == BOX_YES_NO ? answer : ANSWER_OK; });
}

void FuzzCheckState(int extraRows) {
    CheckRecord(GameState);
    if (LastMoveUndo.valid) CheckRecord(LastMoveUndo.state);
    const int rows = MoveListRowCount();
    // The bound is whole rows that MAX_MOVE_LIST_BYTES can hold (integer division) plus extraRows;
    // fuzz_receive passes its count of applied messages, the saved-game target passes 0.
    const int limit = static_cast<int>(MAX_MOVE_LIST_BYTES / MOVE_LIST_ROW_SIZE) + extraRows;
    if (rows < 0 || rows > limit) Broken("move list rows", rows);
}
