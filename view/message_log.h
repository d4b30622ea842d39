// The message log and the move sound.
#pragma once

#include <cstdint>

constexpr int LOG_LINE_SIZE = 1000;

// side 1: the black player's colour, other values the white player's; a game
// message takes the game colour, gets the "***<Game>*** " prefix and a line
// end, and plays the move sound.
void AppendLog(const char* text, uint32_t side, bool gameMessage);
void PlayMoveSound();
