// Placeholder until the real one lands.
#include "view/saved_game.h"

void SaveGame() {}
void LoadGame() {}
