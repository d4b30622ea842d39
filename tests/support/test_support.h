// Shared helpers of the test suites.
#pragma once

#include <string>

#include "rules/game_state.h"

// Puts a position on the board from a FEN piece field ("rnbqkbnr/pppppppp/8/...");
// every other cell becomes 0.
void SetBoardFromFen(const std::string& placement);
