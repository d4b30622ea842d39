// Shared helpers of the test suites.
#pragma once

#include <string>

#include "rules/game_state.h"

// Puts a position on the board from a FEN piece field ("rnbqkbnr/pppppppp/8/...");
// every other cell becomes 0.
void SetBoardFromFen(const std::string& placement);

// The board as a FEN placement; a code-7 cell shows as '?', a value no piece has as '!'.
std::string BoardFen();
