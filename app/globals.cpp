#include "app/connection.h"
#include "app/settings.h"

ConnectionRecord Connection;
SettingsRecord Settings;
