/*
 * Defines the shared connection record, settings record and edit-mode flag.
 */
#include "app/connection.h"
#include "app/settings.h"

ConnectionRecord Connection;
SettingsRecord Settings;
#include "app/main_window.h"

bool EditMode = false;
