// The board as the Qt layer really draws it: square colours, the Devez glyphs
// and the last-move marker, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "rules/game_state.h"
#include "support/test_support.h"
#include "view/board_view.h"
#include "view/settings_record.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
constexpr int WC = 800, HC = 600;   // cw 70, ch 71
constexpr int CW = 70, CH = 71;
constexpr Rgb WHITE_RGB = MakeRgb(255, 255, 255);
constexpr Rgb BLACK_RGB = MakeRgb(0, 0, 0);

struct Image {
    std::vector<Rgb> px;
    Rgb At(int x, int y) const { return px[static_cast<size_t>(y) * WC + x]; }
};

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(RgbRed(a) - RgbRed(b)) <= tolerance && std::abs(RgbGreen(a) - RgbGreen(b)) <= tolerance &&
           std::abs(RgbBlue(a) - RgbBlue(b)) <= tolerance;
}

std::string Hex(Rgb c) {
    char buf[16];
    snprintf(buf, sizeof buf, "#%02x%02x%02x", RgbRed(c), RgbGreen(c), RgbBlue(c));
    return buf;
}

// Top-left corner of a square named like "e4" in the current orientation.
void Corner(const char* name, int* left, int* top) {
    SquareCorner(BoardGeometry(WC, HC), name[1] - '1', name[0] - 'a', left, top);
}

struct Ink {
    int count = 0;                   // pixels of the wanted colour
    int other = 0;                   // pixels that are not the square's colour
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;   // box of `other`
};

// What the glyph left on a square: pixels of one colour, and the box of all
// pixels that differ from the square's own colour.
Ink InkOn(const Image& img, const char* name, Rgb wanted, Rgb squareColour, int tolerance = 2) {
    int l = 0, t = 0;
    Corner(name, &l, &t);
    Ink ink;
    for (int y = t; y < t + CH; ++y)
        for (int x = l; x < l + CW; ++x) {
            const Rgb c = img.At(x, y);
            if (Near(c, wanted, tolerance)) ++ink.count;
            if (Near(c, squareColour, 8)) continue;
            ++ink.other;
            ink.left = std::min(ink.left, x - l);
            ink.top = std::min(ink.top, y - t);
            ink.right = std::max(ink.right, x - l);
            ink.bottom = std::max(ink.bottom, y - t);
        }
    return ink;
}

// Each test case runs as its own process in the same folder, possibly at the
// same time: a shared file name would be rewritten under another's feet.
std::string FontFile() { return "F_PAINT_TEST_" + std::to_string(getpid()) + ".TTF"; }

class QtPaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program installs the font the same way: from its resource into a file.
        std::vector<uint8_t> font;
        ASSERT_TRUE(LoadResource("F_FONT", font));
        ASSERT_GT(font.size(), 1000u);
        FILE* f = fopen(FontFile().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(font.data(), 1, font.size(), f);
        fclose(f);
        ASSERT_TRUE(InstallFontFile(FontFile().c_str()));
        MainWindowSpec spec{};
        spec.title = "paint test";
        spec.handlers.onPaint = PaintBoard;
        ASSERT_TRUE(CreateMainWindow(spec));
    }

    static void TearDownTestSuite() {
        DestroyMainWindow();
        RemoveFontFile(FontFile().c_str());
        remove(FontFile().c_str());
    }

    void SetUp() override {
        ClearGameState();
        BoardView = BoardViewRecord();
        EditMode = false;
        Settings = SettingsRecord();
        SetBoardFromFen(START);
        SetPiecesFontHeight(std::min(CW, CH) - 2);
    }

    Image Render() {
        Image img;
        EXPECT_TRUE(RenderBoardImage(WC, HC, img.px)) << "the Qt layer renders no board image";
        if (img.px.size() != static_cast<size_t>(WC) * HC) img.px.assign(static_cast<size_t>(WC) * HC, 0);
        return img;
    }
};

TEST_F(QtPaintTest, SquaresHaveTheirColoursInBothOrientations) {
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated" : "upright");
        BoardView.rotated = rotated;
        const Image img = Render();
        struct Case {
            const char* square;   // empty in the start position
            Rgb colour;
        } cases[] = {
            {"e4", Settings.whiteBoxColor}, {"d4", Settings.blackBoxColor},
            {"a3", Settings.blackBoxColor}, {"h3", Settings.whiteBoxColor},
        };
        for (const Case& c : cases) {
            int l = 0, t = 0;
            Corner(c.square, &l, &t);
            for (const auto& p : {std::pair{l + 1, t + 1}, std::pair{l + CW / 2, t + CH / 2}, std::pair{l + CW - 1, t + CH - 1}})
                EXPECT_EQ(Hex(img.At(p.first, p.second)), Hex(c.colour)) << c.square << " at " << p.first << "," << p.second;
        }
        // the frame runs round 560 x 570; the squares cover all of it but the bottom line
        EXPECT_EQ(Hex(img.At(300, 569)), Hex(BLACK_RGB));
    }
}

TEST_F(QtPaintTest, PiecesAreDrawnInTheirColoursAndCentred) {
    const Image img = Render();
    struct Case {
        const char* square;
        Rgb fill, outline, squareColour;
    } cases[] = {
        {"e1", Settings.whitePieceColor, Settings.blackPieceColor, Settings.blackBoxColor},   // white king
        {"e8", Settings.blackPieceColor, Settings.whitePieceColor, Settings.whiteBoxColor},   // black king
        {"a2", Settings.whitePieceColor, Settings.blackPieceColor, Settings.whiteBoxColor},   // white pawn
        {"b8", Settings.blackPieceColor, Settings.whitePieceColor, Settings.blackBoxColor},   // black knight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        const Ink fill = InkOn(img, c.square, c.fill, c.squareColour);
        // the thin outline is smoothed: near its colour is enough
        const Ink outline = InkOn(img, c.square, c.outline, c.squareColour, 60);
        // a solid figure: a good part of the square in the piece colour, edged in the other
        EXPECT_GT(fill.count, CW * CH / 8) << "fill pixels";
        EXPECT_GT(outline.count, 20) << "outline pixels";
        // the figure sits in the middle of its square, well inside it
        EXPECT_GE(fill.left, 2);
        EXPECT_GE(fill.top, 2);
        EXPECT_LE(fill.right, CW - 3);
        EXPECT_LE(fill.bottom, CH - 3);
        EXPECT_LE(std::abs(fill.left - (CW - 1 - fill.right)), 3) << fill.left << ".." << fill.right;
        EXPECT_LE(std::abs(fill.top - (CH - 1 - fill.bottom)), 3) << fill.top << ".." << fill.bottom;
        // and fills most of it
        EXPECT_GE(fill.bottom - fill.top, CH * 3 / 4);
    }
    // empty squares carry no ink at all
    EXPECT_EQ(InkOn(img, "e4", Settings.whitePieceColor, Settings.whiteBoxColor).other, 0);
    EXPECT_EQ(InkOn(img, "d5", Settings.whitePieceColor, Settings.whiteBoxColor).other, 0);
}

// Glyphs are drawn once and copied afterwards: a new colour or size must not
// bring back the old picture.
TEST_F(QtPaintTest, APaintAfterAColourOrSizeChangeShowsTheNewOne) {
    const Rgb before = Settings.whitePieceColor;
    Render();
    Settings.whitePieceColor = MakeRgb(250, 200, 0);
    Image img = Render();
    EXPECT_GT(InkOn(img, "e1", Settings.whitePieceColor, Settings.blackBoxColor).count, CW * CH / 8);
    EXPECT_EQ(InkOn(img, "e1", before, Settings.blackBoxColor, 0).count, 0);

    const int full = InkOn(img, "e1", Settings.whitePieceColor, Settings.blackBoxColor).bottom -
                     InkOn(img, "e1", Settings.whitePieceColor, Settings.blackBoxColor).top;
    SetPiecesFontHeight((std::min(CW, CH) - 2) / 2);
    img = Render();
    const Ink half = InkOn(img, "e1", Settings.whitePieceColor, Settings.blackBoxColor);
    EXPECT_LE(half.bottom - half.top, full * 2 / 3);
}

TEST_F(QtPaintTest, KingsOfBothColoursHaveTheSameShape) {
    // Put both kings on squares of one colour: their ink boxes must match.
    ClearGameState();
    GameState.board[CellIndex(3, 3)] = W_KING;    // d4, dark
    GameState.board[CellIndex(3, 5)] = B_KING;    // f4, dark
    const Image img = Render();
    const Ink white = InkOn(img, "d4", Settings.whitePieceColor, Settings.blackBoxColor);
    const Ink black = InkOn(img, "f4", Settings.blackPieceColor, Settings.blackBoxColor);
    EXPECT_GT(white.count, 0);
    EXPECT_GT(black.count, 0);
    EXPECT_LE(std::abs(white.left - black.left), 1);
    EXPECT_LE(std::abs(white.right - black.right), 1);
    EXPECT_LE(std::abs(white.top - black.top), 1);
    EXPECT_LE(std::abs(white.bottom - black.bottom), 1);
}

TEST_F(QtPaintTest, LastMoveMarkerAfterAMove) {
    // white played e2-e4: black to move, a white dot on e2 and a white line to e4
    SetBoardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
    GameState.lastMove[0] = 1; GameState.lastMove[1] = 4;
    GameState.lastMove[2] = 3; GameState.lastMove[3] = 4;
    GameState.sideToMove = 1;
    Image img = Render();
    // e2 centre (315, 461) is the dot's centre; the dot is 14 x 14
    EXPECT_EQ(Hex(img.At(315, 461)), Hex(WHITE_RGB));
    EXPECT_EQ(Hex(img.At(312, 458)), Hex(WHITE_RGB));
    EXPECT_EQ(Hex(img.At(315 + 12, 461)), Hex(Settings.whiteBoxColor));   // e2 itself around the dot
    // the line crosses the empty e3 (dark) in the pixel column 315
    EXPECT_TRUE(Near(img.At(315, 390), WHITE_RGB, 40)) << Hex(img.At(315, 390));
    EXPECT_EQ(Hex(img.At(310, 390)), Hex(Settings.blackBoxColor));
    EXPECT_EQ(Hex(img.At(320, 390)), Hex(Settings.blackBoxColor));

    // after black's e7-e5 the marker is black
    GameState.lastMove[0] = 6; GameState.lastMove[1] = 4;
    GameState.lastMove[2] = 4; GameState.lastMove[3] = 4;
    GameState.sideToMove = 0;
    img = Render();
    EXPECT_EQ(Hex(img.At(315, 71 + 35)), Hex(BLACK_RGB));                  // e7 centre
    EXPECT_TRUE(Near(img.At(315, 71 * 2 + 35), BLACK_RGB, 40)) << Hex(img.At(315, 71 * 2 + 35));   // e6
    EXPECT_EQ(Hex(img.At(315, 461)), Hex(Settings.whiteBoxColor));         // the old dot is gone
}

TEST_F(QtPaintTest, SuspendedPaintLeavesTheBoardUndrawn) {
    BoardView.paintSuspended = true;
    const Image img = Render();
    EXPECT_NE(Hex(img.At(315, 319)), Hex(Settings.whiteBoxColor));
    EXPECT_NE(Hex(img.At(245, 319)), Hex(Settings.blackBoxColor));
}

}  // namespace

namespace {

// Pixels in one corner quarter of a square (0 top left, 1 top right, 2 bottom
// left, 3 bottom right) that are not the square's colour, and how many of
// them come close to the ink's colour.
struct QuarterInk {
    int marked = 0;
    int inked = 0;
};
QuarterInk InkInQuarter(const Image& img, const char* square, int quarter, Rgb squareColour, Rgb ink) {
    int l = 0, t = 0;
    Corner(square, &l, &t);
    const int x0 = l + (quarter % 2) * CW / 2, y0 = t + (quarter / 2) * CH / 2;
    QuarterInk q;
    for (int y = y0; y < y0 + CH / 2; ++y)
        for (int x = x0; x < x0 + CW / 2; ++x) {
            if (Near(img.At(x, y), squareColour, 8)) continue;
            ++q.marked;
            q.inked += Near(img.At(x, y), ink, 40) ? 1 : 0;
        }
    return q;
}

TEST_F(QtPaintTest, CoordinatesSitInsideTheEdgeSquaresInTheOtherColour) {
    SetBoardFromFen("8/8/8/8/8/8/8/8");
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated" : "upright");
        BoardView.rotated = rotated;
        Settings.showCoordinates = false;
        const Image plain = Render();
        Settings.showCoordinates = true;
        const Image img = Render();
        // the bottom left square holds a file letter bottom right and a rank digit top left
        const char* bottomLeft = rotated ? "h8" : "a1";      // dark
        const char* bottomRight = rotated ? "a8" : "h1";     // light: a letter only
        const char* topLeft = rotated ? "h1" : "a8";         // light: a digit only
        const Rgb light = Settings.whiteBoxColor, dark = Settings.blackBoxColor;
        struct Case {
            const char* square;
            int quarter;
            bool lightSquare;
            bool drawn;
        } cases[] = {
            {bottomLeft, 3, false, true}, {bottomLeft, 0, false, true},  {bottomLeft, 1, false, false},
            {bottomRight, 3, true, true}, {bottomRight, 0, true, false}, {topLeft, 0, true, true},
            {topLeft, 3, true, false},    {"d5", 0, true, false},        {"d4", 3, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.square) + " quarter " + std::to_string(c.quarter));
            const Rgb square = c.lightSquare ? light : dark, ink = c.lightSquare ? dark : light;
            EXPECT_EQ(InkInQuarter(plain, c.square, c.quarter, square, ink).marked, 0);
            const QuarterInk q = InkInQuarter(img, c.square, c.quarter, square, ink);
            if (c.drawn) {
                EXPECT_GT(q.marked, 15);
                EXPECT_GT(q.inked, 3);
            } else {
                EXPECT_EQ(q.marked, 0);
            }
        }
    }
}

}  // namespace
