// Pawn promotion: the first pawn of a side on its far rank becomes the
// piece its chooser names.
#include "rules/rules.h"


int FarRankPawnColumn(uint32_t side) {
    const int row = FarRank(side);
    const int32_t pawn = side == WHITE ? W_PAWN : B_PAWN;
    for (int col = 0; col < 8; ++col)
        if (GameState.board[CellIndex(row, col)] == pawn) return col;
    return -1;
}

int FirstPromotionKind() { return GameState.giveaway ? 6 : 5; }

int32_t PromotePawn(uint32_t side, PromotionChooser choose) {
    const int row = FarRank(side);
    const int col = FarRankPawnColumn(side);
    if (col < 0) return 0;

    const uint32_t game = GameState.gameSerial;
    int kind = choose ? choose(side) : FirstPromotionKind();
    // A new game or load came in while the choice was made: the pawn is gone.
    if (GameState.gameSerial != game) return 0;
    if (kind < 2 || kind > 6 || (kind == 6 && !GameState.giveaway)) kind = FirstPromotionKind();
    const int32_t code = side == WHITE ? kind : kind + 7;
    GameState.board[CellIndex(row, col)] = code;
    return code;
}
