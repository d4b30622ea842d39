// Mouse input on the board: hit test, drag, edit-mode placement.
#pragma once

#include "rules/game_state.h"

// The square under a client point; NO_SQUARE on a square border, beyond the
// eighth band, or outside the board.
Square SquareFromPoint(int x, int y);
// Presses beyond the board area (x > W or y > H) are left alone. A press on a
// border pixel inside it takes no square: nothing is placed, emptied or lifted.
void OnLeftPress(int x, int y);
// Ends the drag; a release whose press the board did not take submits nothing.
void OnLeftRelease(int x, int y);
void OnRightPress(int x, int y);    // edit mode only
void OnMiddlePress(int x, int y);   // edit mode only
