// The startup dialog "DIALOG_3": server or client, port, host.
#pragma once

#include "platform/platform.h"

extern const DialogTemplate StartupDialogTemplate;

bool StartupDialogProc(DialogContext* dlg, int event, int id);
// Runs the dialog with no owner; 1 (OK, Connection filled in) or 2 (Cancel).
int RunStartupDialog();
