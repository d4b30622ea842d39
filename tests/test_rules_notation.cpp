// Move text pieces, and the promotion of a pawn on its far rank.
#include <array>
#include <cstring>

#include "support/rules_fixture.h"

namespace {

TEST_F(RulesFixture, SquareNamesAndLetters) {
    char name[3] = {};
    SquareName(name, 0, 0);
    EXPECT_STREQ(name, "a1");
    SquareName(name, 7, 7);
    EXPECT_STREQ(name, "h8");
    SquareName(name, 1, 4);
    EXPECT_STREQ(name, "e2");

    SetBoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    GameState.board[CellIndex(3, 3)] = NO_PIECE_7;
    struct Letter {
        const char* square;
        const char* letter;
    } letters[] = {{"b1", "N"}, {"c8", "B"}, {"h1", "R"}, {"d8", "Q"}, {"e1", "K"},
                   {"e2", ""},  {"e7", ""},  {"e4", ""},  {"d4", ""}};
    for (const Letter& l : letters) {
        char buffer[4] = {'x', 0, 0, 0};   // a pawn or no piece leaves the buffer alone
        PieceLetter(buffer, Sq(l.square).row, Sq(l.square).col);
        EXPECT_STREQ(buffer, *l.letter ? l.letter : "x") << l.square;
    }

    EXPECT_STREQ(CheckMark(CHECK_NONE), "");
    EXPECT_STREQ(CheckMark(CHECK_SINGLE), "+");
    EXPECT_STREQ(CheckMark(CHECK_DOUBLE), "++");
    EXPECT_STREQ(CheckMark(CHECK_MATE), "#");
    // a promoted knight is "K"; a king (Giveaway) adds nothing
    const int32_t codes[] = {0, W_KNIGHT, B_KNIGHT, W_BISHOP, B_ROOK, W_QUEEN, B_QUEEN, W_KING, B_KING};
    const char* const promoted[] = {"", "K", "K", "B", "R", "Q", "Q", "", ""};
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) EXPECT_STREQ(PromotionLetter(codes[i]), promoted[i]);
}

// ---------------------------------------------------------------- promotion

// The kind the chooser answers, and how often it was asked.
int chooserKind = 0;
int chooserCalls = 0;
int Choose(uint32_t) {
    ++chooserCalls;
    return chooserKind;
}

struct PromotionCase {
    const char* name;
    bool giveaway;
    uint32_t side;
    int kind;       // the chooser's answer
    int32_t code;   // what the pawn becomes
};
void PrintTo(const PromotionCase& c, std::ostream* os) { *os << c.name; }

const PromotionCase promotions[] = {
    {"WhiteKnight", false, WHITE, 2, W_KNIGHT},
    {"BlackBishop", false, BLACK, 3, B_BISHOP},
    {"WhiteRook", false, WHITE, 4, W_ROOK},
    {"BlackQueen", false, BLACK, 5, B_QUEEN},
    {"KingOutsideGiveawayGivesQueen", false, WHITE, 6, W_QUEEN},
    {"PawnGivesQueen", false, BLACK, 1, B_QUEEN},
    {"NonsenseGivesQueen", false, WHITE, -998, W_QUEEN},
    {"GiveawayKing", true, BLACK, 6, B_KING},
    {"GiveawayNonsenseGivesKing", true, WHITE, 7, W_KING},
    {"GiveawayKnight", true, WHITE, 2, W_KNIGHT},
};

class PromotionTest : public RulesFixture, public ::testing::WithParamInterface<PromotionCase> {};

TEST_P(PromotionTest, ChosenKindBecomesTheNewPiece) {
    const PromotionCase& c = GetParam();
    GameState.giveaway = c.giveaway ? 1 : 0;
    // the first pawn of the far rank is the one promoted; the other side's pawn there never
    SetBoardFromFen(c.side == WHITE ? "1p1P1P2/8/8/8/8/8/8/8" : "8/8/8/8/8/8/8/1P1p1p2");
    const int row = c.side == WHITE ? 7 : 0;
    chooserKind = c.kind;
    EXPECT_EQ(PromotePawn(c.side, Choose), c.code);
    EXPECT_EQ(GameState.board[CellIndex(row, 3)], c.code);
    EXPECT_EQ(GameState.board[CellIndex(row, 5)], c.side == WHITE ? W_PAWN : B_PAWN);
    EXPECT_EQ(GameState.board[CellIndex(row, 1)], c.side == WHITE ? B_PAWN : W_PAWN);
}

INSTANTIATE_TEST_SUITE_P(Table, PromotionTest, ::testing::ValuesIn(promotions),
                         [](const ::testing::TestParamInfo<PromotionCase>& info) { return std::string(info.param.name); });

TEST_F(RulesFixture, PromotionAsksOnlyWhenAPawnStandsOnTheFarRank) {
    chooserCalls = 0;
    SetBoardFromFen("p7/8/8/8/8/8/P7/P7");   // pawns, but none of white's on row 7
    EXPECT_EQ(PromotePawn(WHITE, Choose), 0);
    SetBoardFromFen("8/p7/8/8/8/8/8/P7");
    EXPECT_EQ(PromotePawn(BLACK, Choose), 0);
    EXPECT_EQ(chooserCalls, 0);
    // no chooser: the first choice
    SetBoardFromFen("P7/8/8/8/8/8/8/8");
    EXPECT_EQ(PromotePawn(WHITE, nullptr), W_QUEEN);
}

TEST_F(RulesFixture, PromotionIsDroppedWhenTheGameIsReplacedWhileChoosing) {
    SetBoardFromFen("P7/8/8/8/8/8/8/8");
    const int32_t before = GameState.board[CellIndex(7, 0)];
    EXPECT_EQ(PromotePawn(WHITE, [](uint32_t) {
                  ++GameState.gameSerial;
                  return 5;
              }),
              0);
    EXPECT_EQ(GameState.board[CellIndex(7, 0)], before);
}

}  // namespace
