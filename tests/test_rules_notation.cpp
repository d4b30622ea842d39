// Move text pieces, the move list rows, and the promotion dialog.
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

// ---------------------------------------------------------------- move list rows

struct ListCall {
    int column;
    const char* text;
};
struct ListCase {
    const char* name;
    int rowsBefore;   // rows 1..n, both cells "w<n>" and "b<n>"
    std::vector<ListCall> calls;
    std::vector<std::array<std::string, 3>> rows;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

const ListCase listCases[] = {
    {"WhiteOpensARow", 0, {{901, "1.e2-e4"}}, {{"1", "e2-e4", ""}}},
    {"BlackFillsTheRowOfItsNumber", 0, {{901, "1.e2-e4"}, {902, "1.e7-e5"}}, {{"1", "e2-e4", "e7-e5"}}},
    {"RowShowsItsPositionNotTheNumber", 0, {{902, "5.e7-e5"}, {901, "6.d2-d4"}},
     {{"1", "", "e7-e5"}, {"2", "d2-d4", ""}}},
    {"NumberWithinTheListReplacesTheCell", 2, {{901, "1.d2-d4"}},
     {{"1", "d2-d4", "b1"}, {"2", "w2", "b2"}}},
    {"MalformedTextsAreIgnored", 1,
     {{901, "e2-e4"}, {901, ".e2-e4"}, {901, "0.e2-e4"}, {902, "x1.e2-e4"}, {903, "1.e2-e4"}, {901, "99999999999999999.a"}},
     {{"1", "w1", "b1"}}},
};

class MoveListTest : public RulesFixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(MoveListTest, RowsFollowTheMoveNumbers) {
    const ListCase& c = GetParam();
    for (int n = 1; n <= c.rowsBefore; ++n) {
        MoveListInsertRow(n - 1, std::to_string(n).c_str());
        MoveListSetCell(n - 1, 1, ("w" + std::to_string(n)).c_str());
        MoveListSetCell(n - 1, 2, ("b" + std::to_string(n)).c_str());
    }
    for (const ListCall& call : c.calls) AddMoveToList(call.column, call.text);
    ASSERT_EQ(MoveListRowCount(), static_cast<int>(c.rows.size()));
    for (size_t r = 0; r < c.rows.size(); ++r)
        for (int col = 0; col < 3; ++col) EXPECT_EQ(MoveListCell(static_cast<int>(r), col), c.rows[r][col]) << r << "," << col;
}

INSTANTIATE_TEST_SUITE_P(Table, MoveListTest, ::testing::ValuesIn(listCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- promotion

TEST_F(RulesFixture, PromotionDialogIsBuiltAsDesigned) {
    SetBoardFromFen("P7/8/8/8/8/8/8/8");
    std::vector<std::string> items;
    int selected = -2;
    const DialogTemplate* seen = nullptr;
    DialogTemplate copy{};
    SetDialogHook([&](const DialogTemplate& tmpl, DialogContext* dlg) {
        seen = &tmpl;
        copy = tmpl;
        items = FakeDialogListItems(dlg, 901);
        selected = DialogListSelected(dlg, 901);
        DialogSend(dlg, DLG_COMMAND, 1);
    });
    PromotePawn(WHITE);
    ASSERT_NE(seen, nullptr);
    EXPECT_STREQ(copy.name, "DIALOG_2");
    EXPECT_STREQ(copy.title, "Korvax Chess - Pawn Promotion");
    EXPECT_EQ(copy.width, 175);
    EXPECT_EQ(copy.height, 120);
    EXPECT_STREQ(copy.fontFace, "MS Sans Serif");
    EXPECT_EQ(copy.fontPoints, 8);
    struct Expected {
        int kind, id;
        const char* text;
        int x, y, w, h;
    } controls[] = {
        {CTL_GROUP, -1, "", 9, 4, 156, 112},
        {CTL_LABEL, -1, "Select the new piece :", 22, 9, 120, 8},
        {CTL_LIST, 901, "", 22, 24, 131, 64},
        {CTL_BUTTON, 1, "OK", 63, 98, 50, 14},
    };
    ASSERT_EQ(copy.controlCount, 4);
    for (int i = 0; i < 4; ++i) {
        const DialogControl& got = copy.controls[i];
        EXPECT_EQ(got.kind, controls[i].kind) << i;
        EXPECT_EQ(got.id, controls[i].id) << i;
        EXPECT_STREQ(got.text ? got.text : "", controls[i].text) << i;
        EXPECT_EQ(got.x, controls[i].x) << i;
        EXPECT_EQ(got.y, controls[i].y) << i;
        EXPECT_EQ(got.w, controls[i].w) << i;
        EXPECT_EQ(got.h, controls[i].h) << i;
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Queen", "Root", "Bishop", "Knight"}));
    EXPECT_EQ(selected, 0);

    GameState.giveaway = 1;
    SetBoardFromFen("P7/8/8/8/8/8/8/8");
    PromotePawn(WHITE);
    EXPECT_EQ(items, (std::vector<std::string>{"King", "Queen", "Root", "Bishop", "Knight"}));
    EXPECT_EQ(selected, 0);
}

enum Action { PICK, OK_NO_SELECTION, ESCAPE, CANCEL_BUTTON, CLOSED_UNANSWERED };

struct PromotionCase {
    const char* name;
    bool giveaway;
    uint32_t side;
    Action action;
    const char* entry;
    int32_t code;
};
void PrintTo(const PromotionCase& c, std::ostream* os) { *os << c.name; }

const PromotionCase promotions[] = {
    {"WhiteKnight", false, WHITE, PICK, "Knight", W_KNIGHT},
    {"BlackKnight", false, BLACK, PICK, "Knight", B_KNIGHT},
    {"WhiteRook", false, WHITE, PICK, "Root", W_ROOK},
    {"BlackBishop", false, BLACK, PICK, "Bishop", B_BISHOP},
    {"BlackQueen", false, BLACK, PICK, "Queen", B_QUEEN},
    {"EscapeGivesQueen", false, WHITE, ESCAPE, nullptr, W_QUEEN},
    {"CancelButtonGivesQueen", false, BLACK, CANCEL_BUTTON, nullptr, B_QUEEN},
    {"OkWithoutSelectionGivesQueen", false, WHITE, OK_NO_SELECTION, nullptr, W_QUEEN},
    {"ClosedGivesQueen", false, WHITE, CLOSED_UNANSWERED, nullptr, W_QUEEN},
    {"GiveawayEscapeGivesKing", true, WHITE, ESCAPE, nullptr, W_KING},
    {"GiveawayOkWithoutSelectionGivesKing", true, BLACK, OK_NO_SELECTION, nullptr, B_KING},
    {"GiveawayKing", true, BLACK, PICK, "King", B_KING},
    {"GiveawayKnight", true, WHITE, PICK, "Knight", W_KNIGHT},
};

class PromotionTest : public RulesFixture, public ::testing::WithParamInterface<PromotionCase> {};

TEST_P(PromotionTest, ChoiceBecomesTheNewPiece) {
    const PromotionCase& c = GetParam();
    GameState.giveaway = c.giveaway ? 1 : 0;
    // the first pawn of the far rank is the one promoted; the other side's pawn there never
    SetBoardFromFen(c.side == WHITE ? "1p1P1P2/8/8/8/8/8/8/8" : "8/8/8/8/8/8/8/1P1p1p2");
    const int row = c.side == WHITE ? 7 : 0;
    const std::string entry = c.entry ? c.entry : "";
    const Action action = c.action;
    SetDialogHook([entry, action](const DialogTemplate&, DialogContext* dlg) {
        switch (action) {
        case PICK: {
            const std::vector<std::string> items = FakeDialogListItems(dlg, 901);
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == entry) DialogListSelect(dlg, 901, static_cast<int>(i));
            DialogSend(dlg, DLG_COMMAND, 1);
            break;
        }
        case OK_NO_SELECTION:
            DialogListSelect(dlg, 901, -1);
            DialogSend(dlg, DLG_COMMAND, 1);
            break;
        case ESCAPE:
            DialogListSelect(dlg, 901, 3);
            DialogSend(dlg, DLG_CANCEL, 2);
            break;
        case CANCEL_BUTTON:
            DialogListSelect(dlg, 901, 3);
            DialogSend(dlg, DLG_COMMAND, 2);
            break;
        case CLOSED_UNANSWERED:
            break;
        }
    });

    EXPECT_EQ(PromotePawn(c.side), c.code);
    EXPECT_EQ(GameState.board[CellIndex(row, 3)], c.code);
    EXPECT_EQ(GameState.board[CellIndex(row, 5)], c.side == WHITE ? W_PAWN : B_PAWN);
    EXPECT_EQ(GameState.board[CellIndex(row, 1)], c.side == WHITE ? B_PAWN : W_PAWN);
}

INSTANTIATE_TEST_SUITE_P(Table, PromotionTest, ::testing::ValuesIn(promotions),
                         [](const ::testing::TestParamInfo<PromotionCase>& info) { return std::string(info.param.name); });

TEST_F(RulesFixture, NoPawnOnTheFarRankMeansNoDialog) {
    int dialogs = 0;
    SetDialogHook([&](const DialogTemplate&, DialogContext*) { ++dialogs; });
    SetBoardFromFen("p7/8/8/8/8/8/P7/P7");   // pawns, but none of white's on row 7
    EXPECT_EQ(PromotePawn(WHITE), 0);
    SetBoardFromFen("8/p7/8/8/8/8/8/P7");
    EXPECT_EQ(PromotePawn(BLACK), 0);
    EXPECT_EQ(dialogs, 0);
}

}  // namespace
