// The server's "New game" command.
#pragma once

#include <atomic>

extern std::atomic<bool> receiveThreadStarted;
void StartNewGame();
