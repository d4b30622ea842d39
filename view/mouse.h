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
// Outside edit mode the move it leaves in GameState.moveFrom and moveTo goes
// to the move player, then the board is painted.
void OnLeftRelease(int x, int y);
// The game flow above the view plays the dropped moves; none is set at first.
using MovePlayer = bool (*)();
void SetMovePlayer(MovePlayer play);
void OnRightPress(int x, int y);    // edit mode only
void OnMiddlePress(int x, int y);   // edit mode only
