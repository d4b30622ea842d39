// The user's move: every refusal, the move texts, and what a carried-out
// move or castling changes and sends.
#include <algorithm>
#include <climits>

#include "net/wire.h"
#include "support/rules_fixture.h"

namespace {

enum Setup : unsigned {
    NONE = 0,
    GIVEAWAY = 1,
    KING_MOVED = 2,
    ROOK0_MOVED = 4,
    ROOK7_MOVED = 8,
    PEER_TURN = 16,
};

struct Refusal {
    const char* name;
    const char* fen;
    uint32_t own;
    const char* from;
    const char* to;
    const char* title;
    const char* text;
    unsigned setup = NONE;
    const char* enPassant = nullptr;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const char* const CASTLE = "r3k2r/8/8/8/8/8/8/R3K2R";

const Refusal refusals[] = {
    // turn and owner
    {"PeerTurnOwnPiece", START, WHITE, "e2", "e4", "Message", "It is not your Turn - be patient !", PEER_TURN},
    {"PeerTurnPeerPiece", START, WHITE, "e7", "e5", "Message", "It is not your Turn - be patient !", PEER_TURN},
    {"PeerTurnSameSquare", START, WHITE, "e2", "e2", "Message", "It is not your Turn - be patient !", PEER_TURN},
    {"OtherSidesPiece", START, WHITE, "e7", "e5", "Message", "You must move only your pieces !"},
    // piece rules
    {"PawnThreeSquares", START, WHITE, "e2", "e5", "White", "Invalid Pawn move !"},
    {"PawnJumpsAPiece", "rnbqkbnr/pppppppp/8/8/8/4n3/PPPPPPPP/RNBQKBNR", WHITE, "e2", "e4", "White",
     "Invalid Pawn move !"},
    {"PawnCapturesStraight", "4k3/8/8/4p3/4P3/8/8/4K3", WHITE, "e4", "e5", "White", "Invalid Pawn move !"},
    {"PawnDiagonalOntoEmpty", "4k3/8/8/8/4P3/8/8/4K3", WHITE, "e4", "d5", "White", "Invalid Pawn move !"},
    {"PawnTwoSquaresOffItsRank", "4k3/8/8/8/8/4P3/8/4K3", WHITE, "e3", "e5", "White", "Invalid Pawn move !"},
    {"BlackPawnBackwards", "4k3/4p3/8/8/8/8/8/4K3", BLACK, "e7", "e8", "Black", "Invalid Pawn move !"},
    {"EnPassantSquareNoPawnPassed", "4k3/8/8/8/3pP3/8/8/4K3", WHITE, "e4", "d5", "White", "Invalid Pawn move !",
     NONE, "d5"},
    {"KnightStraight", START, WHITE, "g1", "g3", "White", "Invalid Knight move !"},
    {"BishopStraight", "4k3/8/8/8/8/8/8/2B1K3", WHITE, "c1", "c3", "White", "Invalid Bishop move !"},
    {"RookDiagonal", "4k3/8/8/8/8/8/8/R3K3", WHITE, "a1", "b2", "White", "Invalid Root move !"},
    {"QueenKnightJump", "4k3/8/8/8/8/8/8/3QK3", WHITE, "d1", "e3", "White", "Invalid Queen move !"},
    {"KingTwoSquares", "4k3/8/8/8/8/8/8/4K3", WHITE, "e1", "e3", "White", "Invalid King move !"},
    {"BlackKingTwoSquares", "4k3/8/8/8/8/8/8/4K3", BLACK, "e8", "c6", "Black", "Invalid King move !"},
    // castling, in the order of its conditions
    {"CastleInGiveaway", CASTLE, WHITE, "e1", "g1", "White", "O-O or O-O-O is not allowed in Giveaway chess!",
     GIVEAWAY},
    {"ShortAfterKingMoved", CASTLE, WHITE, "e1", "g1", "White", "You cannot do O-O anymore !", KING_MOVED},
    {"LongAfterKingMoved", CASTLE, WHITE, "e1", "c1", "White", "You cannot do O-O-O anymore !", KING_MOVED},
    {"ShortAfterRookMoved", CASTLE, WHITE, "e1", "g1", "White", "You cannot do O-O anymore !", ROOK7_MOVED},
    {"LongAfterRookMoved", CASTLE, WHITE, "e1", "c1", "White", "You cannot do O-O-O anymore !", ROOK0_MOVED},
    {"ShortWithoutRook", "r3k2r/8/8/8/8/8/8/R3K3", WHITE, "e1", "g1", "White", "You cannot do O-O anymore !"},
    {"LongWithEnemyRookOnCorner", "4k2r/8/8/8/8/8/8/r3K2R", WHITE, "e1", "c1", "White",
     "You cannot do O-O-O anymore !"},
    {"ShortPiecesBetween", START, WHITE, "e1", "g1", "White", "Still pieces between King and Root !"},
    {"LongKnightOnB1", "r3k2r/8/8/8/8/8/8/RN2K2R", WHITE, "e1", "c1", "White", "Still pieces between King and Root !"},
    {"ShortF1AttackedByRook", "r3kr2/8/8/8/8/8/8/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Squares are checked !"},
    {"ShortG1AttackedOnlyByPawn", "r3k2r/8/8/8/8/8/7p/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Squares are checked !"},
    {"ShortF1AttackedOnlyByPawn", "r3k2r/8/8/8/8/8/4p3/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Squares are checked !"},
    {"LongD1AttackedByRook", "r2rk3/8/8/8/8/8/8/R3K2R", WHITE, "e1", "c1", "White",
     "You cannot O-O-O : Squares are checked !"},
    {"LongC1AttackedOnlyByPawn", "r3k2r/8/8/8/8/8/1p6/R3K2R", WHITE, "e1", "c1", "White",
     "You cannot O-O-O : Squares are checked !"},
    {"BlackShortF8Attacked", "r3k2r/8/8/8/8/8/8/4KR2", BLACK, "e8", "g8", "Black",
     "You cannot O-O : Squares are checked !"},
    {"ShortOutOfCheck", "4k3/4r3/8/8/8/8/8/R3K2R", WHITE, "e1", "g1", "White",
     "You cannot O-O : Your king is in danger !"},
    {"LongOutOfCheck", "4k3/4r3/8/8/8/8/8/R3K2R", WHITE, "e1", "c1", "White",
     "You cannot O-O-O : Your king is in danger !"},
    // target and path
    {"OwnPieceOnTarget", START, WHITE, "g1", "e2", "Message", "Move to a square with same-color piece is not allowed !"},
    {"RookBlockedOnRank", "4k3/8/8/8/8/8/8/R1N1K3", WHITE, "a1", "d1", "Message", "Cannot move (horz block) !"},
    {"RookBlockedOnFile", START, WHITE, "a1", "a3", "Message", "Cannot move (vert block) !"},
    {"BishopBlocked", START, WHITE, "c1", "e3", "Message", "Cannot move (dgn block) !"},
    // the own king
    {"PinnedKnight", "4r1k1/8/8/8/8/8/4N3/4K3", WHITE, "e2", "c3", "Message", "Your king is in danger !"},
    {"CheckIgnored", "4k3/8/8/8/8/8/3P4/r3K3", WHITE, "d2", "d3", "Message", "Your king is in danger !"},
    {"KingAlongTheCheckingLine", "4k3/8/8/8/8/8/8/r3K3", WHITE, "e1", "f1", "Message", "Your king is in danger !"},
    {"KingNextToKing", "8/8/8/8/8/3k4/8/4K3", WHITE, "e1", "e2", "Message", "Your king is in danger !"},
    {"KingOntoSquareAPawnAttacks", "4k3/8/8/8/8/3p4/8/4K3", WHITE, "e1", "e2", "Message", "Your king is in danger !"},
    {"KingTakesPawnProtectedPiece", "4k3/8/8/8/8/3p4/4n3/4K3", WHITE, "e1", "e2", "Message",
     "Your king is in danger !"},
    {"EnPassantUncoversRank", "8/8/8/KPp4r/8/8/8/7k", WHITE, "b5", "c6", "Message", "Your king is in danger !", NONE,
     "c6"},
    // Giveaway
    {"GiveawayCaptureMissed", "4k3/8/8/3p4/4P3/8/8/4K3", WHITE, "e4", "e5", "Message", "Invalid Give-Away move!",
     GIVEAWAY},
    {"GiveawayEnPassantIsNoCapture", "4k3/8/8/3pP3/8/7p/8/6N1", WHITE, "e5", "d6", "Message",
     "Invalid Give-Away move!", GIVEAWAY, "d6"},
};

class RefusalTest : public RulesFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, ShowsItsBoxAndChangesNothing) {
    const Refusal& r = GetParam();
    StartGame(r.fen, r.own);
    GameState.giveaway = (r.setup & GIVEAWAY) ? 1 : 0;
    GameState.kingMoved = (r.setup & KING_MOVED) ? 1 : 0;
    GameState.rookMovedCol0 = (r.setup & ROOK0_MOVED) ? 1 : 0;
    GameState.rookMovedCol7 = (r.setup & ROOK7_MOVED) ? 1 : 0;
    if (r.setup & PEER_TURN) GameState.sideToMove = OtherSide(r.own);
    if (r.enPassant) GameState.enPassant = Sq(r.enPassant);
    GameState.moveFrom = Sq(r.from);
    GameState.moveTo = Sq(r.to);
    const std::string before = Snapshot();

    EXPECT_FALSE(AttemptMove(false, false));

    ASSERT_EQ(FakeBoxes().size(), 1u);
    const MessageBoxCall& box = FakeBoxes()[0];
    EXPECT_EQ(box.title, r.title);
    EXPECT_EQ(box.text, r.text);
    EXPECT_EQ(box.buttons, BOX_OK);
    EXPECT_EQ(box.icon, BOX_ICON_NONE);
    EXPECT_TRUE(box.ownedByMainWindow);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(MoveListRowCount(), 0);
    EXPECT_TRUE(FakeLogLines().empty());
    EXPECT_FALSE(LastMoveUndo.valid);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusalTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Attempts that end without a word: nothing to move, no move, no square.
TEST_F(RulesFixture, SilentAttemptsShowNothingAndChangeNothing) {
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
    GameState.board[CellIndex(3, 4)] = NO_PIECE_7;   // code 7 is no piece to move either
    for (const Silent& c : cases) {
        GameState.moveFrom = c.from;
        GameState.moveTo = c.to;
        const std::string before = Snapshot();
        EXPECT_FALSE(AttemptMove(false, false));
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(FakeLogLines().empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(RulesFixture, NotInAGameGoesToTheLogBeforeTheTurnMessage) {
    SetBoardFromFen(START);
    GameState.sideToMove = BLACK;   // not our turn either: the game check comes first
    GameState.moveFrom = Sq("e2");
    GameState.moveTo = Sq("e4");
    const std::string before = Snapshot();
    EXPECT_FALSE(AttemptMove(false, false));
    EXPECT_TRUE(FakeBoxes().empty());
    ASSERT_EQ(FakeLogLines().size(), 1u);
    EXPECT_EQ(FakeLogLines()[0].text, "***<Game>*** Not in a game !\r\n");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(sent.empty());
}

// ---------------------------------------------------------------- move texts

struct TextCase {
    const char* name;
    const char* fen;
    uint32_t side;
    unsigned number;       // the move's number: the mover's count before it is number - 1
    const char* from;
    const char* to;
    const char* text;      // as the list shows it: "<number>.<move>"
    const char* after;     // the board afterwards
    const char* enPassant = nullptr;
    const char* pick = nullptr;      // promotion entry; none: the dialog is cancelled
    const char* sevenAt = nullptr;   // a cell holding code 7
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase texts[] = {
    {"PawnAdvance", START, WHITE, 1, "e2", "e4", "1.e2-e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
    {"KnightThirdMove", START, WHITE, 3, "g1", "f3", "3.Ng1-f3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R"},
    {"WhiteEnPassant", "4k3/8/8/3pP3/8/8/8/4K3", WHITE, 1, "e5", "d6", "1.e5:d6", "4k3/8/3P4/8/8/8/8/4K3", "d6"},
    {"BlackEnPassant", "4k3/8/8/8/3pP3/8/8/4K3", BLACK, 7, "d4", "e3", "7.d4:e3", "4k3/8/8/8/8/4p3/8/4K3", "e3"},
    {"CaptureWithCheck", "4k3/5p2/8/8/2B5/8/8/4K3", WHITE, 12, "c4", "f7", "12.Bc4:f7+", "4k3/5B2/8/8/8/8/8/4K3"},
    {"PromotionCaptureCheck", "3r3k/4P3/8/8/8/8/8/4K3", WHITE, 30, "e7", "d8", "30.e7:d8Q+", "3Q3k/8/8/8/8/8/8/4K3"},
    {"KnightPromotion", "7k/4P3/8/8/8/8/8/4K3", WHITE, 1, "e7", "e8", "1.e7-e8K", "4N2k/8/8/8/8/8/8/4K3", nullptr,
     "Knight"},
    {"BlackRookPromotion", "4k3/8/8/8/8/8/p7/4K3", BLACK, 2, "a2", "a1", "2.a2-a1R+", "4k3/8/8/8/8/8/8/r3K3", nullptr,
     "Root"},
    {"PawnAlreadyOnFarRank", "P7/8/4k3/8/8/8/8/4K3", WHITE, 1, "e1", "d1", "1.Ke1-d1Q", "Q7/8/4k3/8/8/8/8/3K4"},
    {"ShortCastlingWithCheck", "5k2/8/8/8/8/8/8/4K2R", WHITE, 1, "e1", "g1", "1.O-O", "5k2/8/8/8/8/8/8/5RK1"},
    {"BlackLongCastlingWithCheck", "r3k3/8/8/8/8/8/8/3K4", BLACK, 4, "e8", "c8", "4.O-O-O", "2kr4/8/8/8/8/8/8/3K4"},
    {"OntoCodeSeven", "4k3/8/8/8/8/8/4P3/4K3", WHITE, 1, "e2", "e4", "1.e2-e4", "4k3/8/8/8/4P3/8/8/4K3", nullptr,
     nullptr, "e4"},
    {"DoubleCheck", "4k3/8/8/8/4N3/8/8/4R1K1", WHITE, 1, "e4", "f6", "1.Ne4-f6++", "4k3/8/5N2/8/8/8/8/4R1K1"},
    {"Mate", "6k1/5ppp/8/8/8/8/8/R5K1", WHITE, 1, "a1", "a8", "1.Ra1-a8#", "R5k1/5ppp/8/8/8/8/8/6K1"},
    // the only answer to this check is the en passant capture the move allows
    {"CheckOnlyEnPassantAnswers", "3R4/8/8/2N1k3/4p3/8/3P4/K4R2", WHITE, 1, "d2", "d4", "1.d2-d4+",
     "3R4/8/8/2N1k3/3Pp3/8/8/K4R2"},
};

class MoveTextTest : public RulesFixture, public ::testing::WithParamInterface<TextCase> {};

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
    const bool mate = std::string(c.text).back() == '#';
    const bool mateLogged = !FakeLogLines().empty() && FakeLogLines().back().text == "***<Game>*** Mate!\r\n";
    EXPECT_EQ(mateLogged, mate);
    EXPECT_TRUE(FakeBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MoveTextTest, ::testing::ValuesIn(texts),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- carrying out

TEST_F(RulesFixture, TwoSquareAdvanceSendsThePassedOverSquareAndCreditsTheBlitzClock) {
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
    const int32_t last[4] = {1, 4, 3, 4};
    EXPECT_TRUE(std::equal(last, last + 4, GameState.lastMove));
    EXPECT_GE(FakeRepaintCount(), 1);
    // the take-back point holds the position before the move
    ASSERT_TRUE(LastMoveUndo.valid);
    EXPECT_EQ(LastMoveUndo.mover, WHITE);
    EXPECT_TRUE(std::equal(before.board, before.board + BOARD_CELLS, LastMoveUndo.state.board));
    EXPECT_EQ(LastMoveUndo.state.whiteClock, 100);
}

TEST_F(RulesFixture, BlitzCreditGoesToTheMoverOnlyAndStaysInRange) {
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

TEST_F(RulesFixture, MoveCountsStopAtTheirBound) {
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

TEST_F(RulesFixture, CastlingRightsEndWithTheMovesThatEndThem) {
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

TEST_F(RulesFixture, PromotionCodeTravelsInTheMoveMessage) {
    StartGame("7k/4P3/8/8/8/8/8/4K3", WHITE);
    PickOnPromotion("Knight");
    ASSERT_TRUE(UserMove("e7", "e8"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(DecodeMove(sent[0].data()).promotion, W_KNIGHT);
}

// ---------------------------------------------------------------- castling

struct CastleCase {
    const char* name;
    const char* fen;
    uint32_t side;
    const char* to;
    const char* after;
    int32_t last[4];
    uint32_t queenSide;
};
void PrintTo(const CastleCase& c, std::ostream* os) { *os << c.name; }

const CastleCase castles[] = {
    {"WhiteShort", CASTLE, WHITE, "g1", "r3k2r/8/8/8/8/8/8/R4RK1", {0, 4, 0, 6}, 0},
    {"WhiteLong", CASTLE, WHITE, "c1", "r3k2r/8/8/8/8/8/8/2KR3R", {0, 4, 0, 2}, 1},
    {"BlackShort", CASTLE, BLACK, "g8", "r4rk1/8/8/8/8/8/8/R3K2R", {7, 4, 7, 6}, 0},
    {"BlackLong", CASTLE, BLACK, "c8", "2kr3r/8/8/8/8/8/8/R3K2R", {7, 4, 7, 2}, 1},
    // the rook's path square may be attacked; only the king's squares count
    {"LongWithB1AttackedByPawn", "r3k2r/8/8/8/8/8/p7/R3K2R", WHITE, "c1", "r3k2r/8/8/8/8/8/p7/2KR3R", {0, 4, 0, 2}, 1},
};

class CastleTest : public RulesFixture, public ::testing::WithParamInterface<CastleCase> {};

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

TEST_F(RulesFixture, GiveawayLastPieceTakenShowsMateBoxOnce) {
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

TEST_F(RulesFixture, GiveawayAllowsLeavingTheKingAttackedAndPromotesToKingByDefault) {
    StartGame("4r3/1P6/8/8/8/8/8/4K3", WHITE);
    GameState.giveaway = 1;
    ASSERT_TRUE(UserMove("b7", "b8"));   // the king stays on the rook's file
    EXPECT_EQ(BoardFen(), "1K2r3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(MoveListCell(0, 1), "b7-b8");
    EXPECT_TRUE(FakeBoxes().empty());
}

}  // namespace
