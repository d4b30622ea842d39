// View state of the board and the one geometry rule that places it.
#pragma once

#include <cstdint>

struct BoardViewRecord {
    bool rotated = false;
    bool paintSuspended = false;
    int piecesFontHeight = 48;
    bool dragging = false;
};

extern BoardViewRecord BoardView;

struct BoardGeometryResult {
    int W = 0, H = 0;     // board area
    int cw = 0, ch = 0;   // square size
};
BoardGeometryResult BoardGeometry(int clientWidth, int clientHeight);
// Top-left corner of a square in the current orientation.
void SquareCorner(const BoardGeometryResult& g, int row, int col, int* left, int* top);
bool IsLightSquare(int row, int col);
void PaintBoard();
void ToggleRotation();
