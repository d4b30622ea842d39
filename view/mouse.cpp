// Mouse input on the board: the hit test, the piece drag with the glyph
// cursor, and the free placement of pieces in edit mode.
#include "view/mouse.h"

#include "platform/platform.h"
#include "view/board_view.h"

namespace {

// Placement keys in the order they are tested; the first one held decides.
struct PlacementKey {
    char key;
    int32_t whiteCode;
};
constexpr PlacementKey PLACEMENT_KEYS[] = {
    {'K', W_KING}, {'Q', W_QUEEN}, {'R', W_ROOK}, {'B', W_BISHOP}, {'N', W_KNIGHT}, {'P', W_PAWN},
};
constexpr int32_t BLACK_OFFSET = B_PAWN - W_PAWN;

// White code of the first placement key held, 0 when none is.
int32_t HeldPlacementPiece() {
    for (const PlacementKey& p : PLACEMENT_KEYS)
        if (IsLetterKeyDown(p.key)) return p.whiteCode;
    return 0;
}

bool InsideBoardArea(int x, int y) {
    const BoardGeometryResult g = CurrentBoardGeometry();
    return x <= g.W && y <= g.H;
}

// Band 0..7 holding coordinate v, or -1 on a border or beyond the eighth band.
int Band(int v, int size) {
    if (size <= 0 || v < 1 || v % size == 0) return -1;
    const int k = v / size;
    return k <= 7 ? k : -1;
}

int32_t& Cell(Square s) { return GameState.board[CellIndex(s.row, s.col)]; }

bool SameSquare(Square a, Square b) { return a.row == b.row && a.col == b.col; }

// The cursor glyph of a cell: the piece's character, "`" for an empty cell
// and "g" for 7. Values no piece code has get the empty cell's glyph.
char DragGlyph(int32_t value) {
    if (value < 0 || value > B_KING) value = EMPTY;
    return static_cast<char>(value < 8 ? 0x60 + value : 0x59 + value);
}

void EndDrag() {
    BoardView.dragging = false;
    BoardView.hiddenSquare = NO_SQUARE;
}

// The square of the press whose release is awaited. GameState.moveFrom may be
// rewritten meanwhile (the peer's move, another button), so it is kept here.
Square pressSquare = NO_SQUARE;

MovePlayer movePlayer = nullptr;

}  // namespace

Square SquareFromPoint(int x, int y) {
    const BoardGeometryResult g = CurrentBoardGeometry();
    const int k = Band(x, g.cw);
    const int m = Band(y, g.ch);
    if (k < 0 || m < 0) return NO_SQUARE;
    if (BoardView.rotated) return Square{m, 7 - k};
    return Square{7 - m, k};
}

void OnLeftPress(int x, int y) {
    if (!InsideBoardArea(x, y)) return;
    const Square sq = SquareFromPoint(x, y);
    GameState.moveFrom = sq;
    pressSquare = sq;
    BoardView.leftPressTaken = true;
    EndDrag();
    // A pixel on a square border: nothing to place or lift. The release then
    // submits nothing, since no square was pressed.
    if (IsNoSquare(sq)) return;

    if (EditMode) {
        if (const int32_t piece = HeldPlacementPiece()) {
            Cell(sq) = piece;
            PaintNow();
            return;
        }
    }

    // The piece stays on the board; only its picture is hidden while it rides on the cursor.
    BoardView.dragging = true;
    BoardView.hiddenSquare = sq;
    SetDragCursor(DragGlyph(Cell(sq)));
    PaintNow();
}

void OnLeftRelease(int x, int y) {
    SetArrowCursor();
    const bool pressed = BoardView.leftPressTaken;
    BoardView.leftPressTaken = false;
    EndDrag();
    GameState.moveTo = SquareFromPoint(x, y);
    // A release whose press the board never took (it fell beside the board or
    // outside the window) must not submit an old press square as a move.
    if (!pressed) {
        PaintNow();
        return;
    }
    const Square from = pressSquare;
    const Square to = GameState.moveTo;
    GameState.moveFrom = from;
    pressSquare = NO_SQUARE;

    if (EditMode) {
        if (!SameSquare(from, to) && !IsNoSquare(from) && !IsNoSquare(to)) {
            Cell(to) = Cell(from);
            Cell(from) = EMPTY;
        }
    } else if (movePlayer) {
        movePlayer();
    }
    PaintNow();
}

void SetMovePlayer(MovePlayer play) { movePlayer = play; }

void OnRightPress(int x, int y) {
    if (!EditMode || !InsideBoardArea(x, y)) return;
    const Square sq = SquareFromPoint(x, y);
    GameState.moveFrom = sq;
    if (IsNoSquare(sq)) return;
    if (const int32_t piece = HeldPlacementPiece()) {
        Cell(sq) = piece + BLACK_OFFSET;
        PaintNow();
    }
}

void OnMiddlePress(int x, int y) {
    if (!EditMode || !InsideBoardArea(x, y)) return;
    const Square sq = SquareFromPoint(x, y);
    GameState.moveFrom = sq;
    if (IsNoSquare(sq)) return;
    Cell(sq) = EMPTY;
    PaintNow();
}
