// View state of the board and the one geometry rule that places it.
// view/ is what the player sees and hears (board, mouse, clocks, move list,
// log and sound), over rules/ and platform/; it never calls the game flow in
// net/ or app/, which set its hooks instead.
#pragma once

#include <cstdint>

#include "rules/game_state.h"

struct BoardViewRecord {
    bool rotated = false;
    bool paintSuspended = false;
    int piecesFontHeight = 48;
    // A left-button drag is under way: the press square is drawn empty until
    // the release, however often the board is repainted in between.
    bool dragging = false;
    Square hiddenSquare;
    // A left press was taken inside the board rectangle and its release is
    // still to come; a release without one submits nothing.
    bool leftPressTaken = false;
};

extern BoardViewRecord BoardView;

// Edit mode: the mouse places pieces freely and no move is made. The main
// window's edit commands switch it.
inline bool EditMode = false;

struct BoardGeometryResult {
    int W = 0, H = 0;     // board area
    int cw = 0, ch = 0;   // square size
};
BoardGeometryResult BoardGeometry(int clientWidth, int clientHeight);
// The geometry of the main window's current client area.
BoardGeometryResult CurrentBoardGeometry();
// Top-left corner of a square in the current orientation.
void SquareCorner(const BoardGeometryResult& g, int row, int col, int* left, int* top);
bool IsLightSquare(int row, int col);
// Character of the pieces font for a piece code, 0 for codes that draw nothing.
char GlyphForCode(int32_t code);
void PaintBoard();
void ToggleRotation();
