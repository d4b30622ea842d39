// The player's own move: the box of every refusal, the move texts in the
// list, what a carried-out move or castling changes and sends, and the
// promotion dialog.
#include <algorithm>
#include <climits>

#include "net/wire.h"
#include "support/local_move_fixture.h"
#include "support/move_cases.h"

namespace {

using namespace move_cases;

// Runs each entry of the refusals table. Each refused move must show one box with the case's title
// and text.
class RefusalTest : public LocalMoveFixture, public ::testing::WithParamInterface<Refusal> {};

// SetUpRefusal lays out the case's position and squares. The snapshot lets the test prove the
// refusal changed no state.
TEST_P(RefusalTest, ShowsItsBoxAndChangesNothing) {
    const Refusal& r = GetParam();
    SetUpRefusal(r);
    const std::string before = Snapshot();

    EXPECT_FALSE(PlayUserMove());

    ASSERT_EQ(FakeBoxes().size(), 1u);
    const MessageBoxCall& box = FakeBoxes()[0];
    EXPECT_EQ(box.title, r.title);
    EXPECT_EQ(box.text, r.text);
    EXPECT_EQ(box.buttons, BOX_OK);
    EXPECT_EQ(box.icon, BOX_ICON_NONE);
    // The box must belong to the main window.
    EXPECT_TRUE(box.ownedByMainWindow);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(MoveListRowCount(), 0);
    EXPECT_TRUE(FakeLogLines().empty());
    // A refused move sets no take-back point.
    EXPECT_FALSE(LastMoveUndo.valid);
}

// Each test instance is named by the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, RefusalTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Attempts that end without a word: nothing to move, no move, no square.
TEST_F(LocalMoveFixture, SilentAttemptsShowNothingAndChangeNothing) {
    // Each pair ends without a box, a log line or a message, and with an unchanged snapshot. The
    // squares cover: the same square, code 7 or an empty from-square, no square, and coordinates
    // off the board on either side.
    struct Silent {
        Square from, to;
    } cases[] = {
        {Sq("e2"), Sq("e2")},                 // released where pressed
        {Sq("e4"), Sq("e5")},                 // code 7 on the from-square
        {Sq("e5"), Sq("e6")},                 // empty from-square
        {NO_SQUARE, Sq("e4")},
        {Sq("e2"), NO_SQUARE},
        {Square{8, 0}, Sq("e4")},             // off the board
        {Sq("e2"), Square{3, 8}},
        {Square{-5, 2}, Square{100, 100}},
    };
    StartGame(START, WHITE);
    // Places code 7 on e4 so the second case has something on its from-square that is not a piece
    // to move.
    GameState.board[CellIndex(3, 4)] = NO_PIECE_7;   // code 7 is no piece to move either
    for (const Silent& c : cases) {
        GameState.moveFrom = c.from;
        GameState.moveTo = c.to;
        const std::string before = Snapshot();
        EXPECT_FALSE(PlayUserMove());
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(FakeLogLines().empty());
    EXPECT_TRUE(sent.empty());
}

// With no game running, the refusal goes to the log as a line, not a box. The game check comes
// before the turn check.
TEST_F(LocalMoveFixture, NotInAGameGoesToTheLogBeforeTheTurnMessage) {
    SetBoardFromFen(START);
    GameState.sideToMove = BLACK;   // not our turn either: the game check comes first
    GameState.moveFrom = Sq("e2");
    GameState.moveTo = Sq("e4");
    const std::string before = Snapshot();
    EXPECT_FALSE(PlayUserMove());
    EXPECT_TRUE(FakeBoxes().empty());
    ASSERT_EQ(FakeLogLines().size(), 1u);
    EXPECT_EQ(FakeLogLines()[0].text, "***<Game>*** Not in a game !\r\n");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(sent.empty());
}

// ---------------------------------------------------------------- move texts

class MoveTextTest : public LocalMoveFixture, public ::testing::WithParamInterface<TextCase> {};

// The counts and prefilled rows put this move in row number - 1. Before white's move n both counts
// are n - 1. Before black's move n white has n and black n - 1. One row, labelled with its number,
// is inserted per white move, so black's text lands in an existing row.
TEST_P(MoveTextTest, ListShowsTheText) {
    const TextCase& c = GetParam();
    StartGame(c.fen, c.side);
    if (c.enPassant) GameState.enPassant = Sq(c.enPassant);
    if (c.sevenAt) GameState.board[CellIndex(Sq(c.sevenAt).row, Sq(c.sevenAt).col)] = NO_PIECE_7;
    if (c.pick) PickOnPromotion(c.pick);
    // the moves before this one are in the list already
    GameState.whiteMoveCount = c.side == WHITE ? c.number - 1 : c.number;
    GameState.blackMoveCount = c.number - 1;
    for (unsigned n = 1; n <= GameState.whiteMoveCount; ++n) MoveListInsertRow(static_cast<int>(n) - 1, std::to_string(n).c_str());
    const Square epBefore = GameState.enPassant;

    ASSERT_TRUE(UserMove(c.from, c.to));

    const int row = static_cast<int>(c.number) - 1;
    const int column = c.side == WHITE ? 1 : 2;
    EXPECT_EQ(MoveListCell(row, 0) + "." + MoveListCell(row, column), c.text);
    EXPECT_EQ(BoardFen(), c.after);
    EXPECT_EQ(c.side == WHITE ? GameState.whiteMoveCount : GameState.blackMoveCount, c.number);
    // local moves never write the en passant square, not even while judging the mark
    EXPECT_EQ(GameState.enPassant.row, epBefore.row);
    EXPECT_EQ(GameState.enPassant.col, epBefore.col);
    // The text ends in '#' exactly when the last log line reports mate.
    const bool mate = std::string(c.text).back() == '#';
    const bool mateLogged = !FakeLogLines().empty() && FakeLogLines().back().text == "***<Game>*** Mate!\r\n";
    EXPECT_EQ(mateLogged, mate);
    EXPECT_TRUE(FakeBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MoveTextTest, ::testing::ValuesIn(texts),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- carrying out

TEST_F(LocalMoveFixture, TwoSquareAdvanceSendsThePassedOverSquareAndCreditsTheBlitzClock) {
    // Blitz with a 5-second increment: white's 100 used seconds become 95 after the move, while
    // black's 50 stay.
    StartGame(START, WHITE);
    GameState.blitz = 1;
    GameState.incrementSeconds = 5;
    GameState.whiteClock = 100;
    GameState.blackClock = 50;
    const GameStateRecord before = GameState;

    ASSERT_TRUE(UserMove("e2", "e4"));

    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& m = sent[0];
    ASSERT_EQ(m.size(), MOVE_SIZE);
    // All fields are little-endian. The length 41 is the whole message: 5 + 16 + 4 + 8 + 8.
    // Squares are row then column: e2 is (1, 4), e4 is (3, 4), and the passed-over e3 is (2, 4).
    const std::vector<uint8_t> expected = {
        MSG_MOVE, 41, 0, 0, 0,   // type, length
        1, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,   // e2 to e4
        0, 0, 0, 0,              // no promotion
        2, 0, 0, 0, 4, 0, 0, 0,  // passed over e3
        95, 0, 0, 0, 50, 0, 0, 0,   // clocks after the credit
    };
    EXPECT_EQ(m, expected);
    EXPECT_EQ(GameState.whiteClock, 95);
    EXPECT_EQ(GameState.blackClock, 50);
    EXPECT_EQ(GameState.sideToMove, BLACK);
    EXPECT_TRUE(IsNoSquare(GameState.moveFrom));
    EXPECT_TRUE(IsNoSquare(GameState.moveTo));
    // lastMove holds from-row, from-column, to-row, to-column.
    const int32_t last[4] = {1, 4, 3, 4};
    EXPECT_TRUE(std::equal(last, last + 4, GameState.lastMove));
    EXPECT_GE(FakeRepaintCount(), 1);
    // the take-back point holds the position before the move
    ASSERT_TRUE(LastMoveUndo.valid);
    EXPECT_EQ(LastMoveUndo.mover, WHITE);
    EXPECT_TRUE(std::equal(before.board, before.board + BOARD_CELLS, LastMoveUndo.state.board));
    EXPECT_EQ(LastMoveUndo.state.whiteClock, 100);
}

// Rows: without blitz nothing changes. Black 50 - 7 = 43. Black 3 - 7 = -4, a negative count that
// is kept. An increment of 0xFFFFFFFF on white's 0 stops at INT32_MIN. Only the mover's clock
// moves, and a one-step pawn advance sends -1, -1 as its en passant square.
TEST_F(LocalMoveFixture, BlitzCreditGoesToTheMoverOnlyAndStaysInRange) {
    struct Credit {
        uint32_t side;
        uint8_t blitz;
        uint32_t increment;
        int32_t white, black;   // clocks before
        int32_t whiteAfter, blackAfter;
    } cases[] = {
        {WHITE, 0, 5, 100, 50, 100, 50},
        {BLACK, 1, 7, 100, 50, 100, 43},
        {BLACK, 1, 7, 100, 3, 100, -4},
        {WHITE, 1, 0xFFFFFFFFu, 0, 0, INT32_MIN, 0},   // an absurd increment from the peer
    };
    for (const Credit& c : cases) {
        SetUp();
        StartGame("4k3/4p3/8/8/8/8/4P3/4K3", c.side);
        GameState.blitz = c.blitz;
        GameState.incrementSeconds = c.increment;
        GameState.whiteClock = c.white;
        GameState.blackClock = c.black;
        ASSERT_TRUE(c.side == WHITE ? UserMove("e2", "e3") : UserMove("e7", "e6"));
        EXPECT_EQ(GameState.whiteClock, c.whiteAfter);
        EXPECT_EQ(GameState.blackClock, c.blackAfter);
        ASSERT_EQ(sent.size(), 1u);
        const MoveMessage msg = DecodeMove(sent[0].data());
        EXPECT_EQ(msg.whiteClock, c.whiteAfter);
        EXPECT_EQ(msg.blackClock, c.blackAfter);
        EXPECT_EQ(msg.enPassantRow, -1);
        EXPECT_EQ(msg.enPassantCol, -1);
    }
}

// At MAX_MOVE_COUNT the count stays put, yet the move is still written to the list. This holds for
// a plain move in column 1 and for castling, "O-O", in column 2.
TEST_F(LocalMoveFixture, MoveCountsStopAtTheirBound) {
    StartGame("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R", WHITE);
    GameState.whiteMoveCount = MAX_MOVE_COUNT;
    ASSERT_TRUE(UserMove("e2", "e4"));
    EXPECT_EQ(GameState.whiteMoveCount, MAX_MOVE_COUNT);
    ASSERT_EQ(MoveListRowCount(), 1);
    EXPECT_EQ(MoveListCell(0, 1), "e2-e4");

    MoveListClear();
    StartGame(CASTLE, BLACK);
    GameState.blackMoveCount = MAX_MOVE_COUNT;
    ASSERT_TRUE(UserMove("e8", "g8"));
    EXPECT_EQ(GameState.blackMoveCount, MAX_MOVE_COUNT);
    ASSERT_EQ(MoveListRowCount(), 1);
    EXPECT_EQ(MoveListCell(0, 2), "O-O");
}

// The position has rooks on a1, h1, a5 and h4, a queen on d1 and the king on e1. A rook leaving
// column 0 or 7 ends that side's right wherever it stood, so a5 and h4 count like the corners. A
// king move ends only the king flag, and a queen move ends nothing.
TEST_F(LocalMoveFixture, CastlingRightsEndWithTheMovesThatEndThem) {
    struct Rights {
        const char* from;
        const char* to;
        uint8_t king, rook0, rook7;
    } cases[] = {
        {"e1", "e2", 1, 0, 0},
        {"a1", "a3", 0, 1, 0},
        {"h1", "h3", 0, 0, 1},
        {"a5", "b5", 0, 1, 0},   // any rook leaving column 0
        {"h4", "g4", 0, 0, 1},
        {"d1", "d5", 0, 0, 0},   // a queen changes nothing
    };
    for (const Rights& c : cases) {
        SetUp();
        StartGame("4k3/8/8/R7/7R/8/8/R2QK2R", WHITE);
        ASSERT_TRUE(UserMove(c.from, c.to)) << c.from << c.to;
        EXPECT_EQ(GameState.kingMoved, c.king) << c.from;
        EXPECT_EQ(GameState.rookMovedCol0, c.rook0) << c.from;
        EXPECT_EQ(GameState.rookMovedCol7, c.rook7) << c.from;
    }
}

// The chosen piece code travels in the promotion field of the move message.
TEST_F(LocalMoveFixture, PromotionCodeTravelsInTheMoveMessage) {
    StartGame("7k/4P3/8/8/8/8/8/4K3", WHITE);
    PickOnPromotion("Knight");
    ASSERT_TRUE(UserMove("e7", "e8"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(DecodeMove(sent[0].data()).promotion, W_KNIGHT);
}

// ---------------------------------------------------------------- castling

class CastleTest : public LocalMoveFixture, public ::testing::WithParamInterface<CastleCase> {};

// Blitz with a 2-second increment: the mover's used time drops by 2, 30 to 28 for white or 40 to
// 38 for black. The castle message has length 17: type, length, queen-side flag, white clock,
// black clock, each after the first four bytes wide. The small positive values fit in the low
// byte.
TEST_P(CastleTest, MovesKingAndRookAndSendsTheCastle) {
    const CastleCase& c = GetParam();
    StartGame(c.fen, c.side);
    GameState.blitz = 1;
    GameState.incrementSeconds = 2;
    GameState.whiteClock = 30;
    GameState.blackClock = 40;
    const std::string kingFrom = c.side == WHITE ? "e1" : "e8";

    ASSERT_TRUE(UserMove(kingFrom.c_str(), c.to));

    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(BoardFen(), c.after);
    EXPECT_TRUE(std::equal(c.last, c.last + 4, GameState.lastMove));
    const int32_t white = c.side == WHITE ? 28 : 30;
    const int32_t black = c.side == BLACK ? 38 : 40;
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t> expected = {
        MSG_CASTLE, 17, 0, 0, 0, static_cast<uint8_t>(c.queenSide), 0, 0, 0, static_cast<uint8_t>(white), 0, 0, 0,
        static_cast<uint8_t>(black), 0, 0, 0,
    };
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(GameState.sideToMove, OtherSide(c.side));
    EXPECT_TRUE(IsNoSquare(GameState.moveFrom));
    EXPECT_EQ(c.side == WHITE ? GameState.whiteMoveCount : GameState.blackMoveCount, 1u);
    ASSERT_TRUE(LastMoveUndo.valid);
    EXPECT_EQ(LastMoveUndo.mover, c.side);
}

INSTANTIATE_TEST_SUITE_P(Table, CastleTest, ::testing::ValuesIn(castles),
                         [](const ::testing::TestParamInfo<CastleCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Giveaway end

TEST_F(LocalMoveFixture, GiveawayLastPieceTakenShowsMateBoxOnce) {
    StartGame("8/8/8/3p4/4P3/8/8/8", WHITE);
    GameState.giveaway = 1;
    ASSERT_TRUE(UserMove("e4", "d5"));
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].title, "Message");
    EXPECT_EQ(FakeBoxes()[0].text, "Mate !");
    EXPECT_EQ(FakeBoxes()[0].buttons, BOX_OK);
    EXPECT_EQ(GameState.inGame, 1);
    // a mark never appears in Giveaway
    EXPECT_EQ(MoveListCell(0, 1), "e4:d5");
}

// White's king on e1 stands on the e8 rook's file, which giveaway allows. With no dialog answer
// the pawn becomes a king on b8.
TEST_F(LocalMoveFixture, GiveawayAllowsLeavingTheKingAttackedAndPromotesToKingByDefault) {
    StartGame("4r3/1P6/8/8/8/8/8/4K3", WHITE);
    GameState.giveaway = 1;
    ASSERT_TRUE(UserMove("b7", "b8"));   // the king stays on the rook's file
    EXPECT_EQ(BoardFen(), "1K2r3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(MoveListCell(0, 1), "b7-b8");
    EXPECT_TRUE(FakeBoxes().empty());
}

// ---------------------------------------------------------------- promotion

TEST_F(LocalMoveFixture, PromotionDialogIsBuiltAsDesigned) {
    // The hook records the template, the list items and the selection, then presses button 1. A
    // copy of the template is kept for the checks after PromotePawn returns.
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
    PromotePawn(WHITE, AskPromotionKind);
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
    // The entries are checked as spelled, with the first one selected. The giveaway run below puts
    // King first.
    EXPECT_EQ(items, (std::vector<std::string>{"Queen", "Root", "Bishop", "Knight"}));
    EXPECT_EQ(selected, 0);

    // The same hook runs again and overwrites the items and the selection.
    GameState.giveaway = 1;
    SetBoardFromFen("P7/8/8/8/8/8/8/8");
    PromotePawn(WHITE, AskPromotionKind);
    EXPECT_EQ(items, (std::vector<std::string>{"King", "Queen", "Root", "Bishop", "Knight"}));
    EXPECT_EQ(selected, 0);
}

// What the dialog hook does before returning.
enum Action { PICK, OK_NO_SELECTION, ESCAPE, CANCEL_BUTTON, CLOSED_UNANSWERED };

struct PromotionCase {
    const char* name;
    bool giveaway;
    uint32_t side;
    Action action;
    const char* entry;
    int32_t code;
};
// Lets gtest print a case by its name.
void PrintTo(const PromotionCase& c, std::ostream* os) { *os << c.name; }

// The table covers: a picked entry gives that piece for either side. Escape, the cancel button, OK
// with no selection and a dialog closed unanswered give a queen, or a king in giveaway.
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

class PromotionTest : public LocalMoveFixture, public ::testing::WithParamInterface<PromotionCase> {};

TEST_P(PromotionTest, ChoiceBecomesTheNewPiece) {
    const PromotionCase& c = GetParam();
    GameState.giveaway = c.giveaway ? 1 : 0;
    // the first pawn of the far rank is the one promoted; the other side's pawn there never
    SetBoardFromFen(c.side == WHITE ? "1p1P1P2/8/8/8/8/8/8/8" : "8/8/8/8/8/8/8/1P1p1p2");
    const int row = c.side == WHITE ? 7 : 0;
    const std::string entry = c.entry ? c.entry : "";
    const Action action = c.action;
    // PICK selects the matching entry and presses OK. OK_NO_SELECTION clears the selection first.
    // ESCAPE and CANCEL_BUTTON select entry 3 and then dismiss with id 2, so that selection is
    // ignored. CLOSED_UNANSWERED sends nothing.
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

    // The returned code is the piece now on column 3. The own pawn on column 5 and the other
    // side's pawn on column 1 are left as they were.
    EXPECT_EQ(PromotePawn(c.side, AskPromotionKind), c.code);
    EXPECT_EQ(GameState.board[CellIndex(row, 3)], c.code);
    EXPECT_EQ(GameState.board[CellIndex(row, 5)], c.side == WHITE ? W_PAWN : B_PAWN);
    EXPECT_EQ(GameState.board[CellIndex(row, 1)], c.side == WHITE ? B_PAWN : W_PAWN);
}

INSTANTIATE_TEST_SUITE_P(Table, PromotionTest, ::testing::ValuesIn(promotions),
                         [](const ::testing::TestParamInfo<PromotionCase>& info) { return std::string(info.param.name); });

// With no own pawn on the far rank, PromotePawn returns 0 and never opens the dialog. For white
// the pawns are on row 0, 1 and the other side's on 7; for black there is a white pawn on row 0
// and its own pawn on row 6.
TEST_F(LocalMoveFixture, NoPawnOnTheFarRankMeansNoDialog) {
    int dialogs = 0;
    SetDialogHook([&](const DialogTemplate&, DialogContext*) { ++dialogs; });
    SetBoardFromFen("p7/8/8/8/8/8/P7/P7");   // pawns, but none of white's on row 7
    EXPECT_EQ(PromotePawn(WHITE, AskPromotionKind), 0);
    SetBoardFromFen("8/p7/8/8/8/8/8/P7");
    EXPECT_EQ(PromotePawn(BLACK, AskPromotionKind), 0);
    EXPECT_EQ(dialogs, 0);
}

}  // namespace
