// The server's "New game" command.
#pragma once

#include <atomic>

#include "platform/platform.h"

extern std::atomic<bool> receiveThreadStarted;

// The options dialog "DIALOG_1".
extern const DialogTemplate NewGameDialog;
// Ends with 1 (OK, "New game"), 9 (OK, "Current loaded") or 2 (Cancel).
bool NewGameDialogProc(DialogContext* dlg, int event, int id);

void StartNewGame();
