// "Export PGN..." and "Import PGN...": the game as a PGN file, and a PGN
// game made the running game the way a loaded game is.
#pragma once

#include <string>

// The running game as PGN: its moves from the move list, replayed from where
// the game began; when that cannot be known, the position alone (SetUp, FEN).
std::string CurrentGamePgn(const std::string& date);
void ExportPgnFile();
void ImportPgnFile();
