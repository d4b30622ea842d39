// Board geometry, the hit test and what the painter draws.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "support/test_support.h"
#include "view/board_view.h"
#include "view/mouse.h"
#include "view/settings_record.h"

namespace {

// The standard start placement, read by SetBoardFromFen.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Distinct colours, so that each one names its setting in the recorded ops.
constexpr Rgb LIGHT = MakeRgb(1, 2, 3);
constexpr Rgb DARK = MakeRgb(4, 5, 6);
constexpr Rgb WHITE_PIECE = MakeRgb(7, 8, 9);
constexpr Rgb BLACK_PIECE = MakeRgb(10, 11, 12);
// Plain white and black, used by the painter for the frame and the last-move marker, apart from
// the four setting colours.
constexpr long WHITE_RGB = MakeRgb(255, 255, 255);
constexpr long BLACK_RGB = 0;

// One recorded paint call: its name and the integers that followed it, in order.
struct Op {
    std::string name;
    std::vector<long> v;
};

// For a glyph, the drawn character joins the name, as in "glyph a", so one comparison checks both
// the op and its character. The integers after the name are read until the first token that is not
// a number.
Op ParseOp(const std::string& s) {
    std::istringstream in(s);
    Op op;
    in >> op.name;
    if (op.name == "glyph") {
        std::string ch;
        in >> ch;
        op.name += " " + ch;
    }
    long x;
    while (in >> x) op.v.push_back(x);
    return op;
}

// The recorded ops are parsed in the order they were painted, so positions such as first and last
// are meaningful.
std::vector<Op> Ops() {
    std::vector<Op> ops;
    for (const std::string& s : FakePaintOps()) ops.push_back(ParseOp(s));
    return ops;
}

// rfind with position 0 is a prefix test, so "glyph" selects every glyph op whatever its
// character.
std::vector<Op> OpsNamed(const std::string& prefix) {
    std::vector<Op> out;
    for (const Op& op : Ops())
        if (op.name.rfind(prefix, 0) == 0) out.push_back(op);
    return out;
}

// The op whose rectangle starts at (left, top), or an empty name.
Op OpAt(const std::string& prefix, long left, long top) {
    // The first match in paint order wins, and ops with fewer than two numbers are skipped.
    for (const Op& op : OpsNamed(prefix))
        if (op.v.size() >= 2 && op.v[0] == left && op.v[1] == top) return op;
    return Op{};
}

class BoardViewTest : public ::testing::Test {
protected:
    // Each test starts from an empty fake platform, a cleared game and view, and four distinct
    // colours, so any fill or glyph colour shows which setting it came from.
    void SetUp() override {
        FakeReset();
        ClearGameState();
        BoardView = BoardViewRecord();
        EditMode = false;
        Settings = SettingsRecord();
        Settings.whiteBoxColor = LIGHT;
        Settings.blackBoxColor = DARK;
        Settings.whitePieceColor = WHITE_PIECE;
        Settings.blackPieceColor = BLACK_PIECE;
        FakeSetClientSize(800, 600);   // cw 70, ch 71
        // A 48-pixel font leaves an 11-pixel inset in 70x71 squares: (70-48)/2 = 11 and (71-48)/2
        // = 11, truncated.
        SetPiecesFontHeight(48);
    }
    void Paint() {
        // The recorded ops are cleared first, so each check sees exactly one paint.
        FakeClearPaintOps();
        PaintBoard();
    }
};

// ------------------------------------------------------------------ geometry

TEST_F(BoardViewTest, GeometryFollowsTheClientArea) {
    // In every row, cw = W/8 and ch = H/8, truncated. For example, 570/8 = 71 and 7/8 = 0. The W
    // and H figures are 7/10 of the width and 19/20 of the height, truncated.
    struct Case {
        int wc, hc, W, H, cw, ch;
    } cases[] = {
        {800, 600, 560, 570, 70, 71},
        {1000, 700, 700, 665, 87, 83},
        {333, 257, 233, 244, 29, 30},
        {10, 8, 7, 7, 0, 0},     // too small for a square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wc) + "x" + std::to_string(c.hc));
        const BoardGeometryResult g = BoardGeometry(c.wc, c.hc);
        EXPECT_EQ(g.W, c.W);
        EXPECT_EQ(g.H, c.H);
        EXPECT_EQ(g.cw, c.cw);
        EXPECT_EQ(g.ch, c.ch);
        // CurrentBoardGeometry reads the fake client size and must agree with BoardGeometry for
        // the same size.
        FakeSetClientSize(c.wc, c.hc);
        const BoardGeometryResult cur = CurrentBoardGeometry();
        EXPECT_EQ(cur.cw, c.cw);
        EXPECT_EQ(cur.ch, c.ch);
    }
}

// Unrotated, e4 has left = 4*70 = 280 and top = (7-3)*71 = 284. Rotated, the axes flip: left =
// (7-4)*70 = 210 and top = 3*71 = 213.
TEST_F(BoardViewTest, SquareCornersInBothOrientations) {
    const BoardGeometryResult g = BoardGeometry(800, 600);
    struct Case {
        bool rotated;
        int row, col, left, top;
    } cases[] = {
        {false, 0, 0, 0, 497},   // a1 bottom left
        {false, 7, 7, 490, 0},   // h8 top right
        {false, 3, 4, 280, 284}, // e4
        {true, 0, 0, 490, 0},    // a1 top right
        {true, 7, 7, 0, 497},    // h8 bottom left
        {true, 3, 4, 210, 213},  // e4
    };
    for (const Case& c : cases) {
        BoardView.rotated = c.rotated;
        int left = -1, top = -1;
        SquareCorner(g, c.row, c.col, &left, &top);
        EXPECT_EQ(left, c.left) << c.rotated << " " << c.row << "," << c.col;
        EXPECT_EQ(top, c.top) << c.rotated << " " << c.row << "," << c.col;
    }
}

// A square is light when row + col is odd: a1 (0) is dark and b1 (1) is light.
TEST_F(BoardViewTest, LightSquaresHaveAnOddSum) {
    EXPECT_FALSE(IsLightSquare(0, 0));   // a1
    EXPECT_TRUE(IsLightSquare(0, 1));    // b1
    EXPECT_TRUE(IsLightSquare(1, 0));    // a2
    EXPECT_FALSE(IsLightSquare(7, 7));   // h8
    EXPECT_TRUE(IsLightSquare(7, 0));    // a8
}

// ------------------------------------------------------------------ hit test

TEST_F(BoardViewTest, SquareFromPointHonoursBordersAndRotation) {
    // A pixel that is a multiple of cw or ch lies on a border and hits no square. The bands end at
    // 559 across and 567 down. So y = 567 is still a1 (567/71 = 7), while y = 568 is past the
    // board.
    struct Case {
        bool rotated;
        int x, y, row, col;
    } cases[] = {
        {false, 35, 35, 7, 0},      // a8
        {false, 70, 35, -1, -1},    // on the border between a and b
        {false, 35, 567, 0, 0},     // a1
        {false, 35, 568, -1, -1},   // beyond the eighth band
        {false, 0, 35, -1, -1},     // the left edge is a border
        {false, 35, 0, -1, -1},
        {false, 1, 1, 7, 0},
        {false, 559, 35, 7, 7},     // h8, last pixel of the band
        {false, 560, 35, -1, -1},
        {false, 35, 71, -1, -1},    // border between rank 8 and rank 7
        {false, 35, 72, 6, 0},
        {false, -5, 35, -1, -1},
        {false, 35, -5, -1, -1},
        {false, 900, 35, -1, -1},
        {true, 35, 35, 0, 7},       // h1
        {true, 35, 567, 7, 7},      // h8
        {true, 105, 100, 1, 6},     // g2
        {true, 70, 35, -1, -1},
    };
    for (const Case& c : cases) {
        BoardView.rotated = c.rotated;
        const Square s = SquareFromPoint(c.x, c.y);
        EXPECT_EQ(s.row, c.row) << c.rotated << " (" << c.x << "," << c.y << ")";
        EXPECT_EQ(s.col, c.col) << c.rotated << " (" << c.x << "," << c.y << ")";
    }
}

// For three sizes and both orientations, points one pixel inside each corner of every square, and
// its centre, must hit that square. ASSERT stops at the first mismatch instead of flooding the
// output.
TEST_F(BoardViewTest, HitTestInvertsSquarePlacementEverywhere) {
    const int sizes[][2] = {{800, 600}, {1000, 700}, {333, 257}};
    for (const auto& size : sizes) {
        FakeSetClientSize(size[0], size[1]);
        const BoardGeometryResult g = CurrentBoardGeometry();
        for (bool rotated : {false, true}) {
            BoardView.rotated = rotated;
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col) {
                    int left = 0, top = 0;
                    SquareCorner(g, row, col, &left, &top);
                    // inner corners and centre of the square all hit it
                    const int pts[][2] = {{left + 1, top + 1}, {left + g.cw - 1, top + g.ch - 1},
                                          {left + g.cw / 2, top + g.ch / 2}};
                    for (const auto& p : pts) {
                        const Square s = SquareFromPoint(p[0], p[1]);
                        ASSERT_EQ(s.row, row) << size[0] << "x" << size[1] << " rot " << rotated;
                        ASSERT_EQ(s.col, col) << size[0] << "x" << size[1] << " rot " << rotated;
                    }
                }
        }
    }
}

TEST_F(BoardViewTest, TinyWindowHasNoSquares) {
    // With cw = ch = 0 no point can hit a square. Painting must still draw the frame and must not
    // divide by the zero size.
    FakeSetClientSize(10, 8);   // cw = ch = 0
    EXPECT_TRUE(IsNoSquare(SquareFromPoint(1, 1)));
    EXPECT_TRUE(IsNoSquare(SquareFromPoint(0, 0)));
    SetBoardFromFen(START);
    Paint();   // must not fail either
    EXPECT_EQ(OpsNamed("frame").size(), 1u);
}

// ------------------------------------------------------------------ painting

TEST_F(BoardViewTest, StartPositionDrawsFrameSquaresAndPieces) {
    // The frame comes first with the full W x H and black. Then come 64 square fills and one glyph
    // per piece. No marker is drawn, because no last move is set. The squares end at 8*70 = 560
    // and 8*71 = 568, two pixels short of the frame's 570.
    SetBoardFromFen(START);
    Paint();
    const std::vector<Op> ops = Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].name, "frame");
    EXPECT_EQ(ops[0].v, (std::vector<long>{0, 0, 560, 570, BLACK_RGB}));
    EXPECT_EQ(OpsNamed("fill").size(), 64u);
    EXPECT_EQ(OpsNamed("glyph").size(), 32u);
    EXPECT_TRUE(OpsNamed("ellipse").empty());
    EXPECT_TRUE(OpsNamed("line").empty());
    // squares cover 560 x 568, inside the 560 x 570 frame
    long maxRight = 0, maxBottom = 0;
    for (const Op& op : OpsNamed("fill")) {
        maxRight = std::max(maxRight, op.v[2]);
        maxBottom = std::max(maxBottom, op.v[3]);
    }
    EXPECT_EQ(maxRight, 560);
    EXPECT_EQ(maxBottom, 568);
}

TEST_F(BoardViewTest, A1IsDarkInBothOrientations) {
    for (bool rotated : {false, true}) {
        BoardView.rotated = rotated;
        Paint();
        // Unrotated, a1 sits bottom left at (0, 497). Rotated, it sits top right at (490, 0). b1
        // is the next square across, to the right or to the left.
        const long left = rotated ? 490 : 0, top = rotated ? 0 : 497;
        const Op a1 = OpAt("fill", left, top);
        ASSERT_EQ(a1.name, "fill") << rotated;
        EXPECT_EQ(a1.v, (std::vector<long>{left, top, left + 70, top + 71, (long)DARK})) << rotated;
        const long b1Left = rotated ? 420 : 70;
        const Op b1 = OpAt("fill", b1Left, top);
        ASSERT_EQ(b1.name, "fill") << rotated;
        EXPECT_EQ(b1.v[4], (long)LIGHT) << rotated;
    }
}

TEST_F(BoardViewTest, CellsWithoutAPieceCodeDrawNoGlyph) {
    // These are empty, the gap code 7 between white 6 and black 8, negatives, and codes past 13 up
    // to int extremes. None of them draws a glyph, yet all 64 squares are still filled.
    const int32_t codes[] = {0, 7, -1, 14, 1000, -2147483647 - 1};
    for (int32_t code : codes) {
        ClearGameState();
        GameState.board[CellIndex(3, 4)] = code;
        Paint();
        EXPECT_TRUE(OpsNamed("glyph").empty()) << code;
        EXPECT_EQ(OpsNamed("fill").size(), 64u) << code;
    }
}

TEST_F(BoardViewTest, EachPieceCodeHasItsGlyphAndColours) {
    // A black code is the white one plus 7 and uses the same glyph letter. Fill and outline swap
    // between the two piece colours: v[4] is the fill and v[5] is the outline.
    struct Case {
        int32_t code;
        const char* op;
        Rgb fill, outline;
    } cases[] = {
        {1, "glyph a", WHITE_PIECE, BLACK_PIECE}, {2, "glyph b", WHITE_PIECE, BLACK_PIECE},
        {3, "glyph c", WHITE_PIECE, BLACK_PIECE}, {4, "glyph d", WHITE_PIECE, BLACK_PIECE},
        {5, "glyph e", WHITE_PIECE, BLACK_PIECE}, {6, "glyph f", WHITE_PIECE, BLACK_PIECE},
        {8, "glyph a", BLACK_PIECE, WHITE_PIECE}, {9, "glyph b", BLACK_PIECE, WHITE_PIECE},
        {10, "glyph c", BLACK_PIECE, WHITE_PIECE}, {11, "glyph d", BLACK_PIECE, WHITE_PIECE},
        {12, "glyph e", BLACK_PIECE, WHITE_PIECE}, {13, "glyph f", BLACK_PIECE, WHITE_PIECE},
    };
    for (const Case& c : cases) {
        ClearGameState();
        GameState.board[CellIndex(0, 0)] = c.code;
        Paint();
        const std::vector<Op> glyphs = OpsNamed("glyph");
        ASSERT_EQ(glyphs.size(), 1u) << c.code;
        EXPECT_EQ(glyphs[0].name, c.op) << c.code;
        EXPECT_EQ(glyphs[0].v[4], (long)c.fill) << c.code;
        EXPECT_EQ(glyphs[0].v[5], (long)c.outline) << c.code;
    }
}

TEST_F(BoardViewTest, KingsShareTheCharacterAndDifferInColour) {
    SetBoardFromFen(START);
    Paint();
    // e1 at (280, 497), e8 at (280, 0); 48-pixel glyphs sit 11 pixels in
    const Op white = OpAt("glyph", 291, 508);
    const Op black = OpAt("glyph", 291, 11);
    EXPECT_EQ(white.name, "glyph f");
    // The right and bottom edges are the far square edges less the same inset: 280+70-11 = 339 and
    // 497+71-11 = 557.
    EXPECT_EQ(white.v, (std::vector<long>{291, 508, 339, 557, (long)WHITE_PIECE, (long)BLACK_PIECE}));
    EXPECT_EQ(black.name, "glyph f");
    EXPECT_EQ(black.v, (std::vector<long>{291, 11, 339, 60, (long)BLACK_PIECE, (long)WHITE_PIECE}));
}

TEST_F(BoardViewTest, GlyphLargerThanTheSquareWidensItsRectangle) {
    GameState.board[CellIndex(0, 0)] = W_ROOK;
    SetPiecesFontHeight(100);
    Paint();
    const std::vector<Op> glyphs = OpsNamed("glyph");
    ASSERT_EQ(glyphs.size(), 1u);
    // (70 - 100) / 2 = -15 and (71 - 100) / 2 = -14, truncated toward zero:
    // the rectangle grows by that much on each side
    EXPECT_EQ(glyphs[0].v, (std::vector<long>{-15, 497 - 14, 70 + 15, 568 + 14, (long)WHITE_PIECE, (long)BLACK_PIECE}));
}

TEST_F(BoardViewTest, LastMoveMarkerShowsWhoMovedLast) {
    SetBoardFromFen(START);
    // white played e2-e4, black to move: white dot in e2, white line to e4
    GameState.lastMove[0] = 1; GameState.lastMove[1] = 4;
    GameState.lastMove[2] = 3; GameState.lastMove[3] = 4;
    GameState.sideToMove = 1;
    Paint();
    std::vector<Op> ops = Ops();
    ASSERT_GE(ops.size(), 2u);
    // The marker is painted last, as a dot at the origin square and then a line to the target.
    const Op dot = ops[ops.size() - 2];
    const Op line = ops.back();
    // e2 corner (280, 426); dot 14 x 14 around the centre (315, 461)
    EXPECT_EQ(dot.name, "ellipse");
    EXPECT_EQ(dot.v, (std::vector<long>{308, 454, 322, 468, WHITE_RGB, BLACK_RGB}));
    EXPECT_EQ(line.name, "line");
    // The line runs between square centres. e4's top is 284, so its centre is y = 284+35 = 319.
    // The dot spans ±7 around e2's centre (315, 461).
    EXPECT_EQ(line.v, (std::vector<long>{315, 461, 315, 319, WHITE_RGB}));

    // after black's reply e7-e5 the marker is black
    GameState.lastMove[0] = 6; GameState.lastMove[1] = 4;
    GameState.lastMove[2] = 4; GameState.lastMove[3] = 4;
    GameState.sideToMove = 0;
    Paint();
    ops = Ops();
    EXPECT_EQ(ops[ops.size() - 2].name, "ellipse");
    EXPECT_EQ(ops[ops.size() - 2].v[4], BLACK_RGB);
    // e7's top is 1*71 and e5's top is 3*71. Adding half a square, 35, gives the two centre rows.
    EXPECT_EQ(ops.back().v, (std::vector<long>{315, 35 + 71, 315, 35 + 3 * 71, BLACK_RGB}));
}

TEST_F(BoardViewTest, MarkerFollowsRotationAndCastling) {
    // white castles king side: e1 to g1
    GameState.lastMove[0] = 0; GameState.lastMove[1] = 4;
    GameState.lastMove[2] = 0; GameState.lastMove[3] = 6;
    GameState.sideToMove = 1;
    BoardView.rotated = true;
    Paint();
    const std::vector<Op> lines = OpsNamed("line");
    ASSERT_EQ(lines.size(), 1u);
    // rotated: e1 at (210, 0), g1 at (70, 0)
    EXPECT_EQ(lines[0].v, (std::vector<long>{245, 35, 105, 35, WHITE_RGB}));
}

TEST_F(BoardViewTest, NoMarkerWithoutAMoveOrWithForeignSquares) {
    // Every case must draw neither dot nor line. An all-zero move has the same start and end
    // square, like the second case. The others put a square off the board, including a negative
    // row and the largest int.
    const int32_t cases[][4] = {
        {0, 0, 0, 0},        // cleared
        {3, 3, 3, 3},        // same square
        {9, 0, 0, 0},        // beyond the board
        {0, 0, -1, 4},
        {2147483647, 1, 1, 1},
    };
    for (const auto& m : cases) {
        for (int i = 0; i < 4; ++i) GameState.lastMove[i] = m[i];
        Paint();
        EXPECT_TRUE(OpsNamed("ellipse").empty()) << m[0] << m[1] << m[2] << m[3];
        EXPECT_TRUE(OpsNamed("line").empty()) << m[0] << m[1] << m[2] << m[3];
    }
}

TEST_F(BoardViewTest, SuspendedPaintDrawsNothing) {
    SetBoardFromFen(START);
    // Painting is suspended, so not even the frame is recorded.
    BoardView.paintSuspended = true;
    Paint();
    EXPECT_TRUE(FakePaintOps().empty());
}

TEST_F(BoardViewTest, ToggleRotationFlipsAndRepaintsAtOnce) {
    // A real fake main window with PaintBoard as its paint handler is needed, so that the repaint
    // triggered by ToggleRotation actually records ops.
    MainWindowSpec spec{};
    spec.title = "t";
    spec.handlers.onPaint = PaintBoard;
    ASSERT_TRUE(CreateMainWindow(spec));
    GameState.board[CellIndex(0, 0)] = W_ROOK;
    FakeClearPaintOps();
    const int before = FakeRepaintCount();
    ToggleRotation();
    EXPECT_TRUE(BoardView.rotated);
    EXPECT_EQ(FakeRepaintCount(), before + 1);
    // the rook on a1 is now drawn in the top right square
    EXPECT_EQ(OpAt("glyph", 490 + 11, 0 + 11).name, "glyph d");
    // A second toggle returns to the unrotated view.
    ToggleRotation();
    EXPECT_FALSE(BoardView.rotated);
}

}  // namespace
