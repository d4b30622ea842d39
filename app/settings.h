// The settings file KCHESS.INI in the current directory: reads and writes
// the Settings record's colours and the coordinates switch.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "view/settings_record.h"


constexpr const char* SETTINGS_FILE = "KCHESS.INI";
constexpr const char* SETTINGS_SECTION = "General";

// Reads the eight colour keys (awc, abc, wc, bc, wwc, bbc, bg, fg) and coords; missing ones keep
// their current value.
void LoadSettings(const char* path = SETTINGS_FILE);
constexpr const char* COORDINATES_KEY = "coords";
// "Show coordinates": the field and its key, written at once.
void StoreShowCoordinates(bool show, const char* path = SETTINGS_FILE);
// The same on the file's contents.
void LoadSettingsText(const std::string& text);
// Stores value in the field of key and writes that one key to the file.
void StoreSetting(const char* key, Rgb value, const char* path = SETTINGS_FILE);

// One value of the INI file: true with the decimal number when the key is
// there with a value; section and key match without regard to case.
bool ReadSettingValue(const char* path, const char* section, const char* key, uint32_t* value);
// Replaces the key's line in place, or adds the key (and the section); the
// file is created when missing. False when the file could not be written.
bool WriteSettingValue(const char* path, const char* section, const char* key, const char* value);
