// One full paint of the board at a client size of 1920 x 1080: all 32 pieces
// and the last-move marker, drawn by the program's own painting into an
// offscreen image. Run with QT_QPA_PLATFORM=offscreen from a scratch folder
// (the piece font file is written into the current directory).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/main_window.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "rules/game_state.h"

namespace {

char fontName[100];

void SetUp() {
    InstallPieceFont(fontName, sizeof fontName);
    OpenMainWindow();
    ResetBoard();
    // 1.e2-e4 with its marker
    GameState.board[CellIndex(3, 4)] = GameState.board[CellIndex(1, 4)];
    GameState.board[CellIndex(1, 4)] = 0;
    SetLastMove(1, 4, 3, 4);
    GameState.sideToMove = BLACK;
}

void BM_FullBoardPaint(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    LayoutChildren(width, height);
    for (auto _ : state)
        if (!PaintBoardOffscreen(width, height)) state.SkipWithError("no painter");
}
BENCHMARK(BM_FullBoardPaint)->Args({1920, 1080})->Args({1000, 700})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SetUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    RemovePieceFont(fontName);
    return 0;
}
