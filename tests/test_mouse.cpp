// Mouse input: the drag with its glyph cursor and hidden press square, and the
// free placement of pieces in edit mode.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "net/local_move.h"
#include "net/peer.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "support/test_support.h"
#include "view/board_view.h"
#include "view/mouse.h"
#include "view/settings_record.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

Square Sq(const char* name) { return Square{name[1] - '1', name[0] - 'a'}; }
int32_t& At(const char* name) {
    const Square s = Sq(name);
    return GameState.board[CellIndex(s.row, s.col)];
}

// Centre of a square in the current window and orientation.
void Centre(const char* name, int* x, int* y) {
    const BoardGeometryResult g = CurrentBoardGeometry();
    const Square s = Sq(name);
    SquareCorner(g, s.row, s.col, x, y);
    *x += g.cw / 2;
    *y += g.ch / 2;
}

void Press(int button, const char* name) {
    int x = 0, y = 0;
    Centre(name, &x, &y);
    if (button == MOUSE_LEFT) OnLeftPress(x, y);
    if (button == MOUSE_RIGHT) OnRightPress(x, y);
    if (button == MOUSE_MIDDLE) OnMiddlePress(x, y);
}
void Release(const char* name) {
    int x = 0, y = 0;
    Centre(name, &x, &y);
    OnLeftRelease(x, y);
}

// Is a glyph drawn on the square in the last recorded paint?
bool GlyphDrawnOn(const char* name) {
    const BoardGeometryResult g = CurrentBoardGeometry();
    const Square s = Sq(name);
    int left = 0, top = 0;
    SquareCorner(g, s.row, s.col, &left, &top);
    for (const std::string& op : FakePaintOps()) {
        if (op.rfind("glyph", 0) != 0) continue;
        std::istringstream in(op.substr(8));
        long l = 0, t = 0, r = 0, b = 0;
        in >> l >> t >> r >> b;
        if ((l + r) / 2 >= left && (l + r) / 2 < left + g.cw && (t + b) / 2 >= top && (t + b) / 2 < top + g.ch)
            return true;
    }
    return false;
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        ClearGameState();
        BoardView = BoardViewRecord();
        EditMode = false;
        Settings = SettingsRecord();
        FakeSetClientSize(800, 600);   // W 560, H 570, cw 70, ch 71
        MainWindowSpec spec{};
        spec.title = "t";
        spec.handlers.onPaint = PaintBoard;
        ASSERT_TRUE(CreateMainWindow(spec));
        SetBoardFromFen(START);
        SetMovePlayer(PlayUserMove);
    }
    void TearDown() override {
        SetMovePlayer(nullptr);
        SetPeerSink(nullptr);
        for (char k : {'K', 'Q', 'R', 'B', 'N', 'P'}) FakeSetKeyDown(k, false);
    }
};

// ------------------------------------------------------------------ edit mode

TEST_F(MouseTest, EditModePlacesAndRemovesPieces) {
    struct Case {
        const char* keys;
        int button;
        int32_t expected;   // on e4, empty before
    } cases[] = {
        {"Q", MOUSE_LEFT, W_QUEEN},
        {"Q", MOUSE_RIGHT, B_QUEEN},
        {"KQ", MOUSE_LEFT, W_KING},      // K is tested first
        {"KQ", MOUSE_RIGHT, B_KING},
        {"QR", MOUSE_LEFT, W_QUEEN},
        {"RBNP", MOUSE_RIGHT, B_ROOK},
        {"B", MOUSE_LEFT, W_BISHOP},
        {"N", MOUSE_RIGHT, B_KNIGHT},
        {"P", MOUSE_LEFT, W_PAWN},
        {"P", MOUSE_RIGHT, B_PAWN},
        {"", MOUSE_RIGHT, EMPTY},        // no key: nothing changes
        {"X", MOUSE_RIGHT, EMPTY},       // not a placement key
        {"", MOUSE_LEFT, EMPTY},         // no key: a drag, released on the spot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " button " + std::to_string(c.button));
        SetBoardFromFen(START);
        EditMode = true;
        for (const char* k = c.keys; *k; ++k) FakeSetKeyDown(*k, true);
        FakeClearPaintOps();
        Press(c.button, "e4");
        if (c.button == MOUSE_LEFT) Release("e4");
        for (const char* k = c.keys; *k; ++k) FakeSetKeyDown(*k, false);
        EXPECT_EQ(At("e4"), c.expected);
        EXPECT_EQ(GlyphDrawnOn("e4"), c.expected != EMPTY);
        EXPECT_EQ(FakeCursor(), "arrow");
    }
}

TEST_F(MouseTest, MiddlePressEmptiesASquareInEditModeOnly) {
    FakeSetKeyDown('Q', true);   // a held key makes no difference
    Press(MOUSE_MIDDLE, "e2");
    EXPECT_EQ(At("e2"), W_PAWN);
    EditMode = true;
    Press(MOUSE_MIDDLE, "e2");
    EXPECT_EQ(At("e2"), EMPTY);
    EXPECT_FALSE(GlyphDrawnOn("e2"));
}

TEST_F(MouseTest, RightPressOutsideEditModeChangesNothing) {
    FakeSetKeyDown('Q', true);
    GameState.moveFrom = Sq("a1");
    Press(MOUSE_RIGHT, "e4");
    EXPECT_EQ(At("e4"), EMPTY);
    EXPECT_EQ(GameState.moveFrom.row, 0);
    EXPECT_EQ(GameState.moveFrom.col, 0);
}

TEST_F(MouseTest, EditModeDragMovesWithoutRules) {
    EditMode = true;
    At("e5") = B_KNIGHT;   // lost under the moved piece
    Press(MOUSE_LEFT, "e2");
    EXPECT_EQ(FakeCursor(), "glyph:a");
    Release("e5");
    EXPECT_EQ(At("e5"), W_PAWN);
    EXPECT_EQ(At("e2"), EMPTY);
    EXPECT_EQ(FakeCursor(), "arrow");
    EXPECT_TRUE(GlyphDrawnOn("e5"));
    EXPECT_FALSE(GlyphDrawnOn("e2"));
    // a piece may be dragged onto its own side's pieces, or an empty square moved
    Press(MOUSE_LEFT, "a1");
    Release("b1");
    EXPECT_EQ(At("b1"), W_ROOK);
    EXPECT_EQ(At("a1"), EMPTY);
}

TEST_F(MouseTest, PressesBeyondTheBoardAreaAreIgnored) {
    EditMode = true;
    FakeSetKeyDown('Q', true);
    int32_t before[BOARD_CELLS];
    for (int i = 0; i < BOARD_CELLS; ++i) before[i] = GameState.board[i];
    GameState.moveFrom = Sq("a1");
    const BoardGeometryResult g = CurrentBoardGeometry();
    int x = 0, y = 0;
    Centre("h4", &x, &y);
    OnLeftPress(g.W + 1, y);
    EXPECT_FALSE(BoardView.dragging);
    OnRightPress(g.W + 1, y);
    OnMiddlePress(x, g.H + 1);
    OnMiddlePress(g.W + 1, y);
    EXPECT_EQ(FakeCursor(), "arrow");
    EXPECT_EQ(GameState.moveFrom.row, 0);   // not even the press square was taken
    EXPECT_EQ(GameState.moveFrom.col, 0);
    for (int i = 0; i < BOARD_CELLS; ++i) EXPECT_EQ(GameState.board[i], before[i]) << i;
}

TEST_F(MouseTest, PressOnASquareBorderTouchesNothing) {
    EditMode = true;
    FakeSetKeyDown('Q', true);
    int32_t before[BOARD_CELLS];
    for (int i = 0; i < BOARD_CELLS; ++i) before[i] = GameState.board[i];
    // x = 70 lies between files a and b; y = 0 and x = 560 (= W) are edges
    const int points[][2] = {{70, 35}, {35, 0}, {560, 300}, {35, 568}, {0, 0}};
    for (const auto& p : points) {
        OnLeftPress(p[0], p[1]);
        EXPECT_EQ(FakeCursor(), "arrow");
        OnLeftRelease(35, 35);   // over a8
        OnRightPress(p[0], p[1]);
        OnMiddlePress(p[0], p[1]);
    }
    FakeSetKeyDown('Q', false);
    // an edit-mode drag from a square released on a border moves nothing
    OnLeftPress(35, 35);
    OnLeftRelease(70, 35);
    for (int i = 0; i < BOARD_CELLS; ++i) EXPECT_EQ(GameState.board[i], before[i]) << i;
}

TEST_F(MouseTest, ReleaseWithoutAPressOnTheBoardSubmitsNothing) {
    EditMode = true;
    Press(MOUSE_LEFT, "e2");
    Release("e2");                  // a click: moveFrom now holds e2
    const BoardGeometryResult g = CurrentBoardGeometry();
    int x = 0, y = 0;
    Centre("e5", &x, &y);
    OnLeftPress(g.W + 1, y);        // handed on, not taken
    OnLeftRelease(x, y);            // over e5
    EXPECT_EQ(At("e2"), W_PAWN);
    EXPECT_EQ(At("e5"), EMPTY);
    OnLeftRelease(x, y);            // a second release without any press
    EXPECT_EQ(At("e2"), W_PAWN);
    EXPECT_EQ(At("e5"), EMPTY);
}

TEST_F(MouseTest, OtherButtonDuringADragDoesNotRedirectIt) {
    EditMode = true;
    Press(MOUSE_LEFT, "d1");
    Press(MOUSE_MIDDLE, "h7");      // writes moveFrom, empties h7
    Release("d4");
    EXPECT_EQ(At("d4"), W_QUEEN);
    EXPECT_EQ(At("d1"), EMPTY);
    EXPECT_EQ(At("h7"), EMPTY);
}

// ------------------------------------------------------------------ drag

TEST_F(MouseTest, DragCursorShowsTheGlyphOfTheCell) {
    struct Case {
        const char* square;
        int32_t code;
        const char* cursor;
    } cases[] = {
        {"e2", W_PAWN, "glyph:a"},  {"b1", W_KNIGHT, "glyph:b"}, {"c1", W_BISHOP, "glyph:c"},
        {"a1", W_ROOK, "glyph:d"},  {"d1", W_QUEEN, "glyph:e"},  {"e1", W_KING, "glyph:f"},
        {"e7", B_PAWN, "glyph:a"},  {"e8", B_KING, "glyph:f"},   {"e4", EMPTY, "glyph:`"},
        {"e5", NO_PIECE_7, "glyph:g"}, {"e6", 99, "glyph:`"},    {"f6", -3, "glyph:`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        At(c.square) = c.code;
        Press(MOUSE_LEFT, c.square);
        EXPECT_EQ(FakeCursor(), c.cursor);
        EXPECT_TRUE(BoardView.dragging);
        Release(c.square);
        EXPECT_EQ(FakeCursor(), "arrow");
        EXPECT_FALSE(BoardView.dragging);
    }
}

TEST_F(MouseTest, PressSquareStaysEmptyUntilTheRelease) {
    EditMode = true;   // keeps the rules out of the release
    FakeClearPaintOps();
    Press(MOUSE_LEFT, "g1");
    EXPECT_EQ(GameState.moveFrom.row, 0);
    EXPECT_EQ(GameState.moveFrom.col, 6);
    EXPECT_FALSE(FakePaintOps().empty());      // painted at once
    EXPECT_FALSE(GlyphDrawnOn("g1"));
    EXPECT_TRUE(GlyphDrawnOn("f1"));
    EXPECT_EQ(At("g1"), W_KNIGHT);            // only the picture is hidden
    // a repaint in the middle of the drag keeps it hidden
    FakeClearPaintOps();
    RepaintMainWindow();
    EXPECT_FALSE(GlyphDrawnOn("g1"));
    // released on the spot: the piece is back
    FakeClearPaintOps();
    Release("g1");
    EXPECT_TRUE(GlyphDrawnOn("g1"));
    EXPECT_EQ(At("g1"), W_KNIGHT);
}

TEST_F(MouseTest, HiddenSquareFollowsRotation) {
    BoardView.rotated = true;
    EditMode = true;
    Press(MOUSE_LEFT, "e2");
    EXPECT_EQ(FakeCursor(), "glyph:a");
    EXPECT_FALSE(GlyphDrawnOn("e2"));
    EXPECT_TRUE(GlyphDrawnOn("d2"));
    Release("e4");
    EXPECT_EQ(At("e4"), W_PAWN);
    EXPECT_EQ(At("e2"), EMPTY);
}

TEST_F(MouseTest, ReleaseOutsideAGameIsRefusedByTheRules) {
    // Needs the move attempt of the rules; the board stays as it was.
    Press(MOUSE_LEFT, "e2");
    Release("e4");
    EXPECT_EQ(FakeCursor(), "arrow");
    EXPECT_EQ(At("e2"), W_PAWN);
    EXPECT_EQ(At("e4"), EMPTY);
    EXPECT_TRUE(GlyphDrawnOn("e2"));
    ASSERT_EQ(FakeLogLines().size(), 1u);
    EXPECT_EQ(FakeLogLines()[0].text, "***<Game>*** Not in a game !\r\n");
}

TEST_F(MouseTest, DragInAGameSubmitsTheMove) {
    int sent = 0;
    SetPeerSink([&](const uint8_t*, size_t) { ++sent; });
    GameState.inGame = 1;
    GameState.ownSide = WHITE;
    GameState.sideToMove = WHITE;

    // on the spot: nothing changes, nothing is said, the piece is drawn again
    Press(MOUSE_LEFT, "e2");
    FakeClearPaintOps();
    Release("e2");
    EXPECT_EQ(At("e2"), W_PAWN);
    EXPECT_TRUE(GlyphDrawnOn("e2"));
    // from an empty square: refused without a message
    Press(MOUSE_LEFT, "e4");
    EXPECT_EQ(FakeCursor(), "glyph:`");
    Release("e5");
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(FakeLogLines().empty());
    EXPECT_EQ(GameState.sideToMove, WHITE);

    Press(MOUSE_LEFT, "e2");
    FakeClearPaintOps();
    Release("e4");
    EXPECT_EQ(At("e2"), EMPTY);
    EXPECT_EQ(At("e4"), W_PAWN);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(GameState.sideToMove, BLACK);
    EXPECT_TRUE(GlyphDrawnOn("e4"));
    EXPECT_FALSE(GlyphDrawnOn("e2"));
    // the last paint carries the white marker from e2 to e4
    ASSERT_FALSE(FakePaintOps().empty());
    EXPECT_EQ(FakePaintOps().back(), "line 315 461 315 319 16777215");
}

}  // namespace
