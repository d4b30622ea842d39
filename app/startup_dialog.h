// The startup dialog "DIALOG_3": server or client, port, host.
#pragma once

#include <ifaddrs.h>

#include <cstddef>

#include "platform/platform.h"

extern const DialogTemplate StartupDialogTemplate;

bool StartupDialogProc(DialogContext* dlg, int event, int id);
// Runs the dialog with no owner; 1 (OK, Connection filled in) or 2 (Cancel).
int RunStartupDialog();
// The first IPv4 address of the interfaces that is not loopback, dotted.
bool FirstOutsideIpv4(const ifaddrs* list, char* text, size_t size);
