// How long the rules take for the work done once per move: a user move's
// legality, and the full check verdict (which searches for a legal reply).
#include <benchmark/benchmark.h>

#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/rules.h"
#include "support/test_support.h"

namespace {

void Setup(const char* fen, uint32_t side) {
    FakeReset();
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

}  // namespace

BENCHMARK_MAIN();
