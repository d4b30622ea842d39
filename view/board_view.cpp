// Placeholder until the real one lands.
#include "view/board_view.h"

BoardViewRecord BoardView;
BoardGeometryResult BoardGeometry(int clientWidth, int clientHeight) {
    BoardGeometryResult g;
    g.W = clientWidth * 70 / 100;
    g.H = clientHeight * 95 / 100;
    g.cw = g.W / 8;
    g.ch = g.H / 8;
    return g;
}
void SquareCorner(const BoardGeometryResult&, int, int, int* left, int* top) { *left = *top = 0; }
bool IsLightSquare(int row, int col) { return (row + col) % 2 == 1; }
void PaintBoard() {}
void ToggleRotation() {}
