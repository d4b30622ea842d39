// Board painting: squares, piece glyphs and the last-move marker, drawn afresh
// on every paint from GameState, Settings and BoardView.
#include "view/board_view.h"

#include "platform/platform.h"
#include "view/settings_record.h"

BoardViewRecord BoardView;

namespace {

constexpr Rgb BLACK_RGB = MakeRgb(0, 0, 0);
constexpr Rgb WHITE_RGB = MakeRgb(255, 255, 255);

bool IsHiddenSquare(int row, int col) {
    return BoardView.dragging && BoardView.hiddenSquare.row == row && BoardView.hiddenSquare.col == col;
}

void PaintSquare(const BoardGeometryResult& g, int row, int col) {
    int left = 0, top = 0;
    SquareCorner(g, row, col, &left, &top);
    const int right = left + g.cw;
    const int bottom = top + g.ch;
    PaintFillRect(left, top, right, bottom, IsLightSquare(row, col) ? Settings.whiteBoxColor : Settings.blackBoxColor);

    if (IsHiddenSquare(row, col)) return;
    const int32_t code = GameState.board[CellIndex(row, col)];
    const char glyph = GlyphForCode(code);
    if (glyph == 0) return;

    int gw = 0, gh = 0;
    PaintMeasureGlyph(glyph, &gw, &gh);
    // Halves truncate toward zero; a glyph larger than the square widens the rectangle.
    const int dx = (g.cw - gw) / 2;
    const int dy = (g.ch - gh) / 2;
    const bool white = code < 8;
    const Rgb fill = white ? Settings.whitePieceColor : Settings.blackPieceColor;
    // The outline in the other side's colour keeps a piece readable on a square of its own colour.
    const Rgb outline = white ? Settings.blackPieceColor : Settings.whitePieceColor;
    PaintGlyph(left + dx, top + dy, right - dx, bottom - dy, glyph, fill, outline);
}

void PaintLastMoveMarker(const BoardGeometryResult& g) {
    const int32_t* m = GameState.lastMove;
    if (m[0] == m[2] && m[1] == m[3]) return;
    // Values that came from the peer may be anything; draw only real squares.
    if (!OnBoard(m[0], m[1]) || !OnBoard(m[2], m[3])) return;

    // Black to move means white made the last move.
    const Rgb marker = GameState.sideToMove != 0 ? WHITE_RGB : BLACK_RGB;
    int fromLeft = 0, fromTop = 0, toLeft = 0, toTop = 0;
    SquareCorner(g, m[0], m[1], &fromLeft, &fromTop);
    SquareCorner(g, m[2], m[3], &toLeft, &toTop);
    const int dw = g.cw * 20 / 100;
    const int dh = g.ch * 20 / 100;
    const int left = fromLeft + g.cw / 2 - dw / 2;
    const int top = fromTop + g.ch / 2 - dh / 2;
    PaintEllipse(left, top, left + dw, top + dh, marker, BLACK_RGB);
    PaintLine(fromLeft + g.cw / 2, fromTop + g.ch / 2, toLeft + g.cw / 2, toTop + g.ch / 2, marker);
}

// Files along the bottom edge, ranks along the left one, small and in the
// other square colour so they read on either square.
void PaintCoordinates(const BoardGeometryResult& g) {
    const int s = g.cw < g.ch ? g.cw : g.ch;
    const int height = s / 5 > 8 ? s / 5 : 8;
    for (int i = 0; i < 8; ++i) {
        const int fileRow = BoardView.rotated ? 7 : 0, fileCol = i;
        const int rankRow = i, rankCol = BoardView.rotated ? 7 : 0;
        const char file[2] = {static_cast<char>('a' + fileCol), 0};
        const char rank[2] = {static_cast<char>('1' + rankRow), 0};
        int left = 0, top = 0;
        SquareCorner(g, fileRow, fileCol, &left, &top);
        const Rgb onFile = IsLightSquare(fileRow, fileCol) ? Settings.blackBoxColor : Settings.whiteBoxColor;
        PaintSmallText(left + 2, top + 2, left + g.cw - 2, top + g.ch - 2, file, onFile, height, TEXT_BOTTOM_RIGHT);
        SquareCorner(g, rankRow, rankCol, &left, &top);
        const Rgb onRank = IsLightSquare(rankRow, rankCol) ? Settings.blackBoxColor : Settings.whiteBoxColor;
        PaintSmallText(left + 2, top + 2, left + g.cw - 2, top + g.ch - 2, rank, onRank, height, TEXT_TOP_LEFT);
    }
}

}  // namespace

BoardGeometryResult BoardGeometry(int clientWidth, int clientHeight) {
    BoardGeometryResult g;
    g.W = clientWidth * 70 / 100;
    g.H = clientHeight * 95 / 100;
    g.cw = g.W / 8;
    g.ch = g.H / 8;
    return g;
}

BoardGeometryResult CurrentBoardGeometry() {
    int width = 0, height = 0;
    GetClientSize(&width, &height);
    return BoardGeometry(width, height);
}

void SquareCorner(const BoardGeometryResult& g, int row, int col, int* left, int* top) {
    if (BoardView.rotated) {
        *left = (7 - col) * g.cw;
        *top = row * g.ch;
    } else {
        *left = col * g.cw;
        *top = (7 - row) * g.ch;
    }
}

bool IsLightSquare(int row, int col) { return (row + col) % 2 == 1; }

char GlyphForCode(int32_t code) {
    if (code >= W_PAWN && code <= W_KING) return static_cast<char>('a' + (code - W_PAWN));
    if (code >= B_PAWN && code <= B_KING) return static_cast<char>('a' + (code - B_PAWN));
    return 0;
}

void PaintBoard() {
    if (BoardView.paintSuspended) return;
    const BoardGeometryResult g = CurrentBoardGeometry();
    PaintFrameRect(0, 0, g.W, g.H, BLACK_RGB);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) PaintSquare(g, row, col);
    if (Settings.showCoordinates) PaintCoordinates(g);
    PaintLastMoveMarker(g);
}

void ToggleRotation() {
    BoardView.rotated = !BoardView.rotated;
    RepaintMainWindow();
}
