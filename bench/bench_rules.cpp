// How long the rules take for the work done once per move: a user move's
// legality, and the full check verdict (which searches for a legal reply).
#include <benchmark/benchmark.h>

#include <cstring>

#include "rules/game_state.h"
#include "rules/rules.h"
#include "support/test_support.h"

namespace {

void Setup(const char* fen, uint32_t side) {
    ClearGameState();
    SetBoardFromFen(fen);
    GameState.sideToMove = side;
    GameState.ownSide = side;
    GameState.inGame = 1;
}

// A busy middle game, white to move.
constexpr const char* MIDDLE = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R";
// Black in check; the king may take the unprotected queen.
constexpr const char* CHECKED = "r1bqkbnr/pppp1Qpp/2n5/4p3/4P3/8/PPPP1PPP/RNB1K1NR";
// Mate: every reply is tried and refused.
constexpr const char* MATED = "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR";

void BM_StepProbe(benchmark::State& state) {
    Setup(MIDDLE, WHITE);
    for (auto _ : state) {
        GameState.moveFrom = Square{1, 0};
        GameState.moveTo = Square{3, 0};
        benchmark::DoNotOptimize(AttemptMove(true, true));
    }
}
BENCHMARK(BM_StepProbe);

void BM_VerdictNotInCheck(benchmark::State& state) {
    Setup(MIDDLE, WHITE);
    for (auto _ : state) benchmark::DoNotOptimize(KingDanger(BLACK, false));
}
BENCHMARK(BM_VerdictNotInCheck);

void BM_VerdictCheck(benchmark::State& state) {
    Setup(CHECKED, BLACK);
    for (auto _ : state) benchmark::DoNotOptimize(KingDanger(BLACK, false));
}
BENCHMARK(BM_VerdictCheck);

void BM_VerdictMate(benchmark::State& state) {
    Setup(MATED, BLACK);
    for (auto _ : state) benchmark::DoNotOptimize(KingDanger(BLACK, false));
}
BENCHMARK(BM_VerdictMate);

// One user move through the whole move attempt: the rules, the move text,
// the check and mate verdict for the opponent, the move list and the message
// to the peer (into a sink here). The position is put back between moves
// outside the timing.
struct UserMove {
    const char* name;
    const char* fen;
    uint32_t side;
    Square from, to;
};
const UserMove userMoves[] = {
    {"opening_pawn_e2e4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, {1, 4}, {3, 4}},
    {"middle_game_knight", MIDDLE, WHITE, {2, 2}, {4, 1}},
    {"capture_dxc5_check_free", "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP3PPP/R2QKB1R", WHITE, {3, 3}, {4, 2}},
    {"queen_gives_check", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5Q2/PPPP1PPP/RNB1KBNR", WHITE, {2, 5}, {6, 5}},
    {"queen_gives_mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR", WHITE, {4, 7}, {6, 5}},
    {"castle_king_side", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R", WHITE, {0, 4}, {0, 6}},
    {"promotion_default_queen", "8/4P2k/8/8/8/8/8/4K3", WHITE, {6, 4}, {7, 4}},
    {"refused_king_in_danger", "4k3/8/8/8/8/8/3r4/4K3", WHITE, {0, 4}, {0, 3}},
};

void BM_UserMove(benchmark::State& state) {
    const UserMove& m = userMoves[state.range(0)];
    Setup(m.fen, m.side);
    const GameStateRecord saved = GameState;
    for (auto _ : state) {
        state.PauseTiming();
        GameState = saved;
        GameState.moveFrom = m.from;
        GameState.moveTo = m.to;
        state.ResumeTiming();
        benchmark::DoNotOptimize(AttemptMove(false, false));
    }
    state.SetLabel(m.name);
}
BENCHMARK(BM_UserMove)->DenseRange(0, static_cast<int>(sizeof userMoves / sizeof userMoves[0]) - 1);

}  // namespace

BENCHMARK_MAIN();
