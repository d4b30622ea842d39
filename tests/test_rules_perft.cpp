// Move-path counts with the step probe as the only legality test. The counts
// are the well-known ones for these positions: any rule fault (pins, checks,
// en passant, king next to king) changes them.
#include <cstdlib>
#include <cstring>

#include "support/rules_fixture.h"

namespace {

// Applies a move as the receiving PC would, then counts the paths below it.
uint64_t Perft(int depth);

uint64_t ApplyAndCount(Square from, Square to, int depth) {
    int32_t saved[BOARD_CELLS];
    memcpy(saved, GameState.board, sizeof saved);
    const Square savedEp = GameState.enPassant;
    const uint32_t side = GameState.sideToMove;

    int32_t& fromCell = GameState.board[CellIndex(from.row, from.col)];
    int32_t& toCell = GameState.board[CellIndex(to.row, to.col)];
    const int32_t code = fromCell;
    const bool pawn = KindOfCode(code) == 1;
    // en passant: a pawn moving diagonally onto an empty square
    if (pawn && from.col != to.col && SideAt(to.row, to.col) == -1)
        GameState.board[CellIndex(from.row, to.col)] = EMPTY;
    toCell = code;
    fromCell = EMPTY;
    GameState.enPassant = (pawn && std::abs(to.row - from.row) == 2) ? Square{(from.row + to.row) / 2, from.col}
                                                                      : NO_SQUARE;
    GameState.sideToMove = OtherSide(side);

    uint64_t nodes = 0;
    const bool promotes = pawn && (to.row == 0 || to.row == 7);
    if (promotes) {
        for (int kind : {5, 4, 3, 2}) {
            toCell = side == WHITE ? kind : kind + 7;
            nodes += depth > 1 ? Perft(depth - 1) : 1;
        }
    } else {
        nodes = depth > 1 ? Perft(depth - 1) : 1;
    }

    memcpy(GameState.board, saved, sizeof saved);
    GameState.enPassant = savedEp;
    GameState.sideToMove = side;
    return nodes;
}

uint64_t Perft(int depth) {
    std::vector<std::pair<Square, Square>> moves;
    for (int fr = 0; fr < 8; ++fr)
        for (int fc = 0; fc < 8; ++fc)
            for (int tr = 0; tr < 8; ++tr)
                for (int tc = 0; tc < 8; ++tc) {
                    GameState.moveFrom = Square{fr, fc};
                    GameState.moveTo = Square{tr, tc};
                    if (AttemptMove(true, true)) moves.push_back({Square{fr, fc}, Square{tr, tc}});
                }
    GameState.moveFrom = NO_SQUARE;
    GameState.moveTo = NO_SQUARE;
    uint64_t nodes = 0;
    for (const auto& m : moves) nodes += ApplyAndCount(m.first, m.second, depth);
    return nodes;
}

constexpr int MAX_DEPTH = 4;

struct PerftCase {
    const char* name;
    const char* placement;
    uint32_t side;
    uint64_t counts[4];
};
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.name; }

const PerftCase perftCases[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, {20, 400, 8902, 197281}},
    // pins along the rank, en passant that uncovers the king, checks by pawns
    {"rook and pawns endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8", WHITE, {14, 191, 2812, 43238}},
};

class PerftTest : public RulesFixture, public ::testing::WithParamInterface<PerftCase> {};

TEST_P(PerftTest, CountsMatchTheKnownValues) {
    const PerftCase& c = GetParam();
    SetBoardFromFen(c.placement);
    GameState.sideToMove = c.side;
    GameState.ownSide = c.side;
    for (int depth = 1; depth <= MAX_DEPTH; ++depth) {
        const std::string before = Snapshot();
        EXPECT_EQ(Perft(depth), c.counts[depth - 1]) << c.name << " depth " << depth;
        EXPECT_EQ(Snapshot(), before) << "the probes changed the game state";
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, PerftTest, ::testing::ValuesIn(perftCases),
                         [](const ::testing::TestParamInfo<PerftCase>& info) {
                             return info.index == 0 ? std::string("Start") : std::string("RookEndgame");
                         });

}  // namespace
