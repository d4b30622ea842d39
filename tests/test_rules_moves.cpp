// The rules' side of a user move: what the report says for every refusal and
// every kind of move, with the rules library alone (no box, list or peer).
#include <algorithm>
#include <cstring>
#include <string>

#include "support/move_cases.h"
#include "support/rules_fixture.h"

namespace {

using namespace move_cases;

// Each Refusal entry supplies the setup for one refused move and the box title and text that the
// report must carry.
class RefusalReportTest : public RulesFixture, public ::testing::WithParamInterface<Refusal> {};

// A refusal must leave no trace. The snapshot taken before the attempt must match the one taken
// after it, and LastMoveUndo stays invalid so that no undo points at a move that was never made.
TEST_P(RefusalReportTest, ReportsTheBoxWordsAndChangesNothing) {
    const Refusal& c = GetParam();
    SetUpRefusal(c);
    const std::string before = Snapshot();
    MoveReport r;
    // AttemptMove returns false here because no move was made, and the outcome is read from the
    // report it fills.
    EXPECT_FALSE(AttemptMove(false, false, &r, nullptr));
    EXPECT_EQ(r.outcome, MOVE_REFUSED);
    EXPECT_STREQ(r.title, c.title);
    EXPECT_STREQ(r.text, c.text);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(LastMoveUndo.valid);
}

// Test names come from each entry's name field, so those names must be unique and usable as gtest
// test names.
INSTANTIATE_TEST_SUITE_P(Table, RefusalReportTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(RulesFixture, NoMoveAndNoGameAreReportedApart) {
    StartGame(START, WHITE);
    // CellIndex(3, 4) is e4, since the row is the rank counted from 0 and the column is the file.
    // It now holds NO_PIECE_7, and the e4-e5 case expects that code to count as no piece to move.
    GameState.board[CellIndex(3, 4)] = NO_PIECE_7;
    // Five attempts must be ignored rather than refused: a move onto its own square, a move from
    // the NO_PIECE_7 cell, a move from an empty square, a missing start square, and squares off
    // the board.
    const struct {
        Square from, to;
    } silent[] = {{Sq("e2"), Sq("e2")}, {Sq("e4"), Sq("e5")}, {Sq("e5"), Sq("e6")}, {NO_SQUARE, Sq("e4")},
                  {Square{-5, 2}, Square{100, 100}}};
    for (const auto& c : silent) {
        GameState.moveFrom = c.from;
        GameState.moveTo = c.to;
        const std::string before = Snapshot();
        MoveReport r;
        r.outcome = MOVE_MADE;   // must be overwritten
        EXPECT_FALSE(AttemptMove(false, false, &r, nullptr));
        EXPECT_EQ(r.outcome, MOVE_IGNORED);
        EXPECT_EQ(Snapshot(), before);
    }

    // not in a game: said before the turn, and nothing moves
    GameState.inGame = 0;
    // With black to move, e2-e4 is the wrong side's move, so only the not-in-game outcome shows
    // which of the two checks runs first.
    GameState.sideToMove = BLACK;
    GameState.moveFrom = Sq("e2");
    GameState.moveTo = Sq("e4");
    const std::string before = Snapshot();
    MoveReport r;
    EXPECT_FALSE(AttemptMove(false, false, &r, nullptr));
    EXPECT_EQ(r.outcome, MOVE_NOT_IN_GAME);
    EXPECT_EQ(Snapshot(), before);
}

// The probes a user move runs (its own king's safety, the verdict for the
// opponent, which tries every reply) refuse a great deal; none of that may
// reach the user's report.
TEST_F(RulesFixture, ProbesLeaveTheReportAlone) {
    // White's king on e1 already stands in check from the rook on a1, and d2-d3 leaves it there,
    // so the refusal carries the own-king text.
    StartGame("4k3/8/8/8/8/8/3P4/r3K3", WHITE);
    MoveReport r = RulesMove("d2", "d3");
    EXPECT_EQ(r.outcome, MOVE_REFUSED);
    EXPECT_STREQ(r.text, "Your king is in danger !");

    // Ra1-a8 is mate behind the three black pawns. The probes that try each black reply refuse
    // them all, yet the title and text stay empty.
    StartGame("6k1/5ppp/8/8/8/8/8/R5K1", WHITE);
    r = RulesMove("a1", "a8");
    EXPECT_EQ(r.outcome, MOVE_MADE);
    EXPECT_EQ(r.checkState, CHECK_MATE);
    EXPECT_STREQ(r.title, "");
    EXPECT_STREQ(r.text, "");
}

class MoveReportTest : public RulesFixture, public ::testing::WithParamInterface<TextCase> {};

// Maps a promotion piece name to the chooser's kind number in array order, from Knight 2 to King
// 6; for example, "Queen" at index 3 gives 5. A null or unlisted name gives 0.
int KindOfEntryName(const char* name) {
    if (!name) return 0;
    const char* const names[] = {"Knight", "Bishop", "Root", "Queen", "King"};
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(name, names[i]) == 0) return i + 2;
    return 0;
}

TEST_P(MoveReportTest, ReportsTheTextAndCarriesOutTheMove) {
    const TextCase& c = GetParam();
    StartGame(c.fen, c.side);
    // These setup fields are optional: an en passant square, and one cell set to NO_PIECE_7.
    if (c.enPassant) GameState.enPassant = Sq(c.enPassant);
    if (c.sevenAt) GameState.board[CellIndex(Sq(c.sevenAt).row, Sq(c.sevenAt).col)] = NO_PIECE_7;
    // These counts place the move at number c.number. For white, both sides have made c.number - 1
    // moves; for black, white has already made its c.number-th. Either way, the mover's count must
    // reach c.number afterwards.
    GameState.whiteMoveCount = c.side == WHITE ? c.number - 1 : c.number;
    GameState.blackMoveCount = c.number - 1;
    const Square epBefore = GameState.enPassant;

    const MoveReport r = RulesMove(c.from, c.to, KindOfEntryName(c.pick));

    ASSERT_EQ(r.outcome, MOVE_MADE);
    EXPECT_STREQ(r.moveText, c.text);
    EXPECT_EQ(r.side, c.side);
    EXPECT_EQ(BoardFen(), c.after);
    EXPECT_EQ(c.side == WHITE ? GameState.whiteMoveCount : GameState.blackMoveCount, c.number);
    EXPECT_EQ(GameState.sideToMove, OtherSide(c.side));
    EXPECT_TRUE(IsNoSquare(GameState.moveFrom));
    // The rules move itself must not change the en passant square, so its row and column are
    // compared with their values from before the move.
    EXPECT_EQ(GameState.enPassant.row, epBefore.row);
    EXPECT_EQ(GameState.enPassant.col, epBefore.col);
    // The final character of the expected text is tied to checkState: '#' goes only with mate, and
    // '+' or '#' only with some check.
    const char last = std::string(c.text).back();
    EXPECT_EQ(r.checkState == CHECK_MATE, last == '#');
    EXPECT_EQ(r.checkState != CHECK_NONE, last == '+' || last == '#');
    EXPECT_TRUE(LastMoveUndo.valid);
    EXPECT_EQ(LastMoveUndo.mover, c.side);
}

INSTANTIATE_TEST_SUITE_P(Table, MoveReportTest, ::testing::ValuesIn(texts),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(RulesFixture, ReportCarriesWhatTheMessageToThePeerNeeds) {
    StartGame(START, WHITE);
    // With blitz on, an increment of 5 and 100 on white's clock, the move must leave white's clock
    // at 95.
    GameState.blitz = 1;
    GameState.incrementSeconds = 5;
    GameState.whiteClock = 100;
    MoveReport r = RulesMove("e2", "e4");
    ASSERT_EQ(r.outcome, MOVE_MADE);
    EXPECT_FALSE(r.castle);
    // e2-e4 runs from row 1 to row 3, so the passed-over square is row 2, column 4 (e3). The
    // promotion below leaves it as no square.
    EXPECT_EQ(r.from.row, 1);
    EXPECT_EQ(r.to.row, 3);
    EXPECT_EQ(r.passedOver.row, 2);
    EXPECT_EQ(r.passedOver.col, 4);
    EXPECT_EQ(r.promotion, 0);
    EXPECT_EQ(GameState.whiteClock, 95);

    StartGame("7k/4P3/8/8/8/8/8/4K3", WHITE);
    // Kind 2, which is Knight in KindOfEntryName's order, turns the white pawn into a W_KNIGHT.
    r = RulesMove("e7", "e8", 2);
    EXPECT_EQ(r.promotion, W_KNIGHT);
    EXPECT_TRUE(IsNoSquare(r.passedOver));
}

class CastleReportTest : public RulesFixture, public ::testing::WithParamInterface<CastleCase> {};

TEST_P(CastleReportTest, ReportsTheCastlingAndMovesKingAndRook) {
    const CastleCase& c = GetParam();
    StartGame(c.fen, c.side);
    // The king starts on its home square, e1 or e8, and goes to c.to. The text starts with "1."
    // because the game has just begun.
    const MoveReport r = RulesMove(c.side == WHITE ? "e1" : "e8", c.to);
    ASSERT_EQ(r.outcome, MOVE_MADE);
    EXPECT_TRUE(r.castle);
    EXPECT_EQ(r.queenSide, c.queenSide != 0);
    EXPECT_STREQ(r.moveText, c.queenSide ? "1.O-O-O" : "1.O-O");
    EXPECT_EQ(BoardFen(), c.after);
    // The four lastMove values must match the case's expected marker.
    EXPECT_TRUE(std::equal(c.last, c.last + 4, GameState.lastMove));
}

INSTANTIATE_TEST_SUITE_P(Table, CastleReportTest, ::testing::ValuesIn(castles),
                         [](const ::testing::TestParamInfo<CastleCase>& info) { return std::string(info.param.name); });

// The game replaced while the promotion is chosen: the move is dropped and
// reported so, and nothing of it is for the peer.
TEST_F(RulesFixture, GameReplacedDuringTheChoiceDropsTheMove) {
    StartGame("7k/4P3/8/8/8/8/8/4K3", WHITE);
    GameState.moveFrom = Sq("e7");
    GameState.moveTo = Sq("e8");
    MoveReport r;
    // The chooser bumps gameSerial, as a game replaced during the choice would, and answers the
    // valid kind 5; the move is still dropped.
    EXPECT_FALSE(AttemptMove(false, false, &r, [](uint32_t) {
        ++GameState.gameSerial;
        return 5;
    }));
    EXPECT_EQ(r.outcome, MOVE_DROPPED);
}

TEST_F(RulesFixture, GiveawayIsOverWhenASideHasNoPiecesLeft) {
    // The board holds only these two pawns, so exd5 leaves black with nothing. The check then
    // answers false once Giveaway is switched off, even with one side emptied.
    StartGame("8/8/8/3p4/4P3/8/8/8", WHITE);
    GameState.giveaway = 1;
    EXPECT_FALSE(GiveawayOver());
    ASSERT_EQ(RulesMove("e4", "d5").outcome, MOVE_MADE);
    EXPECT_TRUE(GiveawayOver());
    GameState.giveaway = 0;
    EXPECT_FALSE(GiveawayOver());
}

}  // namespace
