// Placeholder until the real one lands.
#include "view/mouse.h"

Square SquareFromPoint(int, int) { return NO_SQUARE; }
void OnLeftPress(int, int) {}
void OnLeftRelease(int, int) {}
void OnRightPress(int, int) {}
void OnMiddlePress(int, int) {}
