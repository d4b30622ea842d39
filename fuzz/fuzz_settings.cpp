// The settings file reader on arbitrary bytes: every key that is found takes
// its value, every other colour keeps its own.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SettingsRecord defaults;
    Settings = defaults;
    LoadSettingsText(std::string(reinterpret_cast<const char*>(data), size));
    // never read from a file and not one of the eight keys
    if (Settings.gameMessageColor != defaults.gameMessageColor) __builtin_trap();
    return 0;
}
