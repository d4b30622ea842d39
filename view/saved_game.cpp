// Placeholder until the real one lands.
#include "view/saved_game.h"

void SaveGame() {}
void LoadGame() {}
bool LoadedGameIsValid(const uint8_t*, size_t) { return false; }
void InstallLoadedGame(const uint8_t*, const uint8_t*, size_t, bool) {}
