// Attacks, check, double check and mate, and the Giveaway questions.
#include "support/rules_fixture.h"

namespace {

// ---------------------------------------------------------------- attacks

struct AttackCase {
    // Used both for the printed case and for the generated test name.
    const char* name;
    const char* fen;
    uint32_t side;        // whose square: pieces of the other side are counted
    const char* target;
    int count;
    const char* first;    // first attacker in row-major order, or nullptr
};
// Lets googletest print a failing case by its name rather than by its raw bytes.
void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

// The rows fix what an attack is. A pawn attacks only diagonally forward: a black pawn on d3 hits
// e2 but not d2, and one on d2 does not hit e3. Castling gives no reach. Sliders stop at the first
// piece, a king included, so the a1 rook reaches e1 but not f1.
const AttackCase attacks[] = {
    {"PawnDiagonalEmptySquare", "4k3/8/8/8/8/3p4/8/4K3", WHITE, "e2", 1, "d3"},
    {"PawnStraightAheadIsNoAttack", "4k3/8/8/8/8/3p4/8/4K3", WHITE, "d2", 0, nullptr},
    {"PawnTwoAheadIsNoAttack", "4k3/3p4/8/8/8/8/8/4K3", WHITE, "d5", 0, nullptr},
    {"PawnProtectsItsOwnPiece", "4k3/8/8/8/8/3p4/4n3/4K3", WHITE, "e2", 1, "d3"},
    {"PawnAttacksOnlyForward", "4k3/8/8/8/8/8/3p4/4K3", WHITE, "e3", 0, nullptr},
    {"KingAttacksItsNeighbours", "8/8/8/8/8/8/4k3/4K3", WHITE, "d1", 1, "e2"},
    {"KingDoesNotReachByCastling", "4k3/8/8/8/8/8/8/4K3", WHITE, "g8", 0, nullptr},
    {"RookOverFreePath", "4k3/8/8/8/8/8/8/r3K3", WHITE, "e1", 1, "a1"},
    {"RookStoppedByTheKing", "4k3/8/8/8/8/8/8/r3K3", WHITE, "f1", 0, nullptr},
    {"RookBlocked", "4k3/8/8/8/8/8/8/rN2K3", WHITE, "e1", 0, nullptr},
    {"KnightOverPieces", "4k3/8/8/8/8/5n2/4PPP1/4K3", WHITE, "e1", 1, "f3"},
    {"TwoAttackersFirstInRowOrder", "4k3/8/8/8/8/8/8/r3K2r", WHITE, "e1", 2, "a1"},
    {"OwnPiecesNotCounted", "4k3/8/8/8/8/8/8/R3K2R", WHITE, "e1", 0, nullptr},
    {"WhitePawnAttacksUp", "4k3/8/8/8/8/8/3P4/4K3", BLACK, "e3", 1, "d2"},
};

class AttackTest : public RulesFixture, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(AttackTest, CountsAttackersInTheChessSense) {
    const AttackCase& c = GetParam();
    SetBoardFromFen(c.fen);
    const std::string before = Snapshot();
    // Sq turns a square name into a row and column. The result holds the number of attackers and
    // the first one found.
    const AttackCount a = CountAttackers(c.side, Sq(c.target));
    EXPECT_EQ(a.count, c.count);
    if (c.first) {
        EXPECT_EQ(a.first.row, Sq(c.first).row);
        EXPECT_EQ(a.first.col, Sq(c.first).col);
    }
    // Counting must leave the board exactly as it was.
    EXPECT_EQ(Snapshot(), before);
}

// Each instance is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(Table, AttackTest, ::testing::ValuesIn(attacks),
                         [](const ::testing::TestParamInfo<AttackCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- check and mate

struct DangerCase {
    // full is the expected KingDanger result with the second argument false, quick the result with
    // it true. By the table, quick is 0, 1 or 2, the number of checking pieces, even in positions
    // that are mate.
    const char* name;
    const char* fen;
    uint32_t side;
    int full;
    int quick;
    const char* enPassant = nullptr;
    bool giveaway = false;
};
void PrintTo(const DangerCase& c, std::ostream* os) { *os << c.name; }

// Stalemate is CHECK_NONE, a king standing next to the other king counts as a single check, and a
// missing king is CHECK_NONE. With giveaway set even a mate is CHECK_NONE. The en passant pair
// turns on GameState.enPassant: with d3 set, exd3 removes the checking pawn, so the mate becomes a
// single check.
const DangerCase dangers[] = {
    {"NotAttacked", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, CHECK_NONE, 0},
    {"NoLegalMoveButNoCheck", "k7/2Q5/8/8/8/8/8/K7", BLACK, CHECK_NONE, 0},
    {"SingleCheck", "4k3/8/8/8/8/8/8/4R1K1", BLACK, CHECK_SINGLE, 1},
    {"PawnCheck", "4k3/3P4/8/8/8/8/8/4K3", BLACK, CHECK_SINGLE, 1},
    {"DoubleCheck", "4k3/8/5N2/8/8/8/8/4R1K1", BLACK, CHECK_DOUBLE, 2},
    {"DoubleCheckMate", "6rk/5Np1/8/8/8/8/8/6KR", BLACK, CHECK_MATE, 2},
    {"BackRankMate", "R5k1/5ppp/8/8/8/8/8/6K1", BLACK, CHECK_MATE, 1},
    {"SmotheredMate", "6rk/5Npp/8/8/8/8/8/6K1", BLACK, CHECK_MATE, 1},
    {"CaptureSaves", "R5k1/5ppp/8/8/8/8/r7/6K1", BLACK, CHECK_SINGLE, 1},
    {"BishopInterposes", "R5k1/5ppp/8/2b5/8/8/8/6K1", BLACK, CHECK_SINGLE, 1},
    {"KnightInterposes", "4k3/8/8/8/8/8/3N1PPP/r5K1", WHITE, CHECK_SINGLE, 1},
    {"PinnedDefenderCannotInterpose", "k7/8/2b5/8/8/5N2/1r6/r6K", WHITE, CHECK_MATE, 1},
    {"UnpinnedDefenderInterposes", "k7/8/8/8/8/5N2/1r6/r6K", WHITE, CHECK_SINGLE, 1},
    {"PinnedDefenderCannotCapture", "k7/8/8/8/8/6q1/5n2/r3B2K", WHITE, CHECK_MATE, 1},
    {"UnprotectedCheckerNextToKing", "7k/6Q1/8/8/8/8/8/K7", BLACK, CHECK_SINGLE, 1},
    {"CheckerProtectedOnlyByPawn", "7k/6Q1/5P2/8/8/8/8/K7", BLACK, CHECK_MATE, 1},
    {"OnlyEnPassantAnswers", "3R4/8/8/2N1k3/3Pp3/8/8/K4R2", BLACK, CHECK_SINGLE, 1, "d3"},
    {"SameWithoutEnPassant", "3R4/8/8/2N1k3/3Pp3/8/8/K4R2", BLACK, CHECK_MATE, 1},
    {"KingsSideBySide", "8/8/8/8/8/8/4k3/4K3", WHITE, CHECK_SINGLE, 1},
    {"NoKingOnTheBoard", "8/8/8/8/8/8/8/R3K3", BLACK, CHECK_NONE, 0},
    {"GiveawayMateIsNothing", "R5k1/5ppp/8/8/8/8/8/6K1", BLACK, CHECK_NONE, 0, nullptr, true},
    {"GiveawayCheckIsNothing", "4k3/8/8/8/8/8/8/4R1K1", BLACK, CHECK_NONE, 0, nullptr, true},
};

class DangerTest : public RulesFixture, public ::testing::WithParamInterface<DangerCase> {};

TEST_P(DangerTest, VerdictFollowsTheRulesOfChess) {
    const DangerCase& c = GetParam();
    SetBoardFromFen(c.fen);
    GameState.giveaway = c.giveaway ? 1 : 0;
    if (c.enPassant) GameState.enPassant = Sq(c.enPassant);
    // whatever the probes borrow, they give back
    GameState.sideToMove = OtherSide(c.side);
    // moveFrom and moveTo get arbitrary squares, so the snapshot catches a probe that overwrites
    // them without putting them back.
    GameState.moveFrom = Sq("a1");
    GameState.moveTo = Sq("h8");
    const std::string before = Snapshot();

    EXPECT_EQ(KingDanger(c.side, false), c.full);
    EXPECT_EQ(KingDanger(c.side, true), c.quick);
    // MoveCheckState must give the same verdict as the full probe.
    EXPECT_EQ(MoveCheckState(c.side), c.full);
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, DangerTest, ::testing::ValuesIn(dangers),
                         [](const ::testing::TestParamInfo<DangerCase>& info) { return std::string(info.param.name); });

// By the cases, a step counts only if its square is on the board, not next to the enemy king and
// not attacked. A lone king on e1 has 5 steps and an empty board gives 0.
TEST_F(RulesFixture, KingStepsCountOnlyLegalSteps) {
    struct Steps {
        const char* fen;
        uint32_t side;
        int count;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3", WHITE, 5},
        {"8/8/8/8/8/3k4/8/4K3", WHITE, 3},        // not d2 or e2, next to the black king
        {"4k3/8/8/8/8/3p4/4n3/4K3", WHITE, 4},    // not e2: the knight there is protected by the pawn
        {"8/8/8/8/8/8/8/8", WHITE, 0},
        {"K7/8/8/8/8/8/8/7k", BLACK, 3},
    };
    for (const Steps& c : cases) {
        SetBoardFromFen(c.fen);
        GameState.sideToMove = OtherSide(c.side);
        EXPECT_EQ(CountKingSteps(c.side), c.count) << c.fen;
        // Counting must hand back sideToMove unchanged.
        EXPECT_EQ(GameState.sideToMove, OtherSide(c.side));
    }
}

TEST_F(RulesFixture, FindKingTakesTheFirstInRowOrder) {
    // Row 0 is rank 1 and column 0 is the a-file. So of the white kings on b1 and h1, the one at
    // row 0, column 1 is found first; the black king on a8 is at row 7.
    SetBoardFromFen("k7/8/8/8/8/8/8/1K5K");
    EXPECT_EQ(FindKing(WHITE).row, 0);
    EXPECT_EQ(FindKing(WHITE).col, 1);
    EXPECT_EQ(FindKing(BLACK).row, 7);
    SetBoardFromFen("8/8/8/8/8/8/8/8");
    EXPECT_TRUE(IsNoSquare(FindKing(BLACK)));
}

// ---------------------------------------------------------------- Giveaway questions

TEST_F(RulesFixture, SideHasCaptureSeesOnlyRealCaptures) {
    // Each row asks whether one side has any capture. A row with an en passant square set expects
    // false, so such a capture is not counted.
    struct Capture {
        const char* fen;
        uint32_t side;
        bool expected;
        const char* enPassant;
    } cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3", WHITE, true, nullptr},
        {"4k3/8/8/3p4/4P3/8/8/4K3", BLACK, true, nullptr},
        {"4k3/8/8/4p3/4P3/8/8/4K3", WHITE, false, nullptr},    // face to face: no pawn captures straight
        {"4k3/8/8/3pP3/8/8/8/4K3", WHITE, false, "d6"},        // en passant is not looked for
        {"8/8/8/8/8/8/3k4/4K3", WHITE, true, nullptr},         // kings are pieces like the others
        {"7k/8/8/8/8/8/8/rN2K3", BLACK, true, nullptr},
        {"7k/8/8/8/8/8/8/rn2K3", BLACK, false, nullptr},       // the rook's path is blocked
        {"8/8/8/8/8/8/8/r6K", WHITE, false, nullptr},
    };
    GameState.giveaway = 1;
    for (const Capture& c : cases) {
        SetBoardFromFen(c.fen);
        // Set on every row, so an en passant square from one row cannot leak into the next.
        GameState.enPassant = c.enPassant ? Sq(c.enPassant) : NO_SQUARE;
        EXPECT_EQ(SideHasCapture(c.side), c.expected) << c.fen << " side " << c.side;
    }
}

TEST_F(RulesFixture, SideHasNoPiecesTreatsCodeSevenAsEmpty) {
    SetBoardFromFen("8/8/8/8/8/8/8/4K3");
    // A cell holding NO_PIECE_7 must count as no piece, so Black, whose only cell is that one, is
    // reported as having no pieces.
    GameState.board[CellIndex(5, 5)] = NO_PIECE_7;
    EXPECT_TRUE(SideHasNoPieces(BLACK));
    EXPECT_FALSE(SideHasNoPieces(WHITE));
    SetBoardFromFen("8/8/8/8/8/8/8/8");
    EXPECT_TRUE(SideHasNoPieces(WHITE));
}

}  // namespace
