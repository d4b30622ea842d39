// Placeholder until the real one lands.
#include "net/new_game.h"

std::atomic<bool> receiveThreadStarted{false};
void StartNewGame() {}
