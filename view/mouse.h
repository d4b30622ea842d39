// Mouse input on the board: hit test, drag, edit-mode placement.
#pragma once

#include "rules/game_state.h"

Square SquareFromPoint(int x, int y);
void OnLeftPress(int x, int y);
void OnLeftRelease(int x, int y);
void OnRightPress(int x, int y);
void OnMiddlePress(int x, int y);
