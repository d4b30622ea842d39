// Colour settings, kept in KCHESS.INI in the current directory.
#pragma once

#include <string>

#include "platform/platform.h"

struct SettingsRecord {
    Rgb whiteBoxColor = MakeRgb(130, 190, 190);     // wc
    Rgb blackBoxColor = MakeRgb(64, 28, 228);       // bc
    Rgb whitePieceColor = MakeRgb(230, 230, 230);   // awc
    Rgb blackPieceColor = MakeRgb(4, 0, 4);         // abc
    Rgb whiteMessageColor = MakeRgb(255, 255, 255); // wwc
    Rgb blackMessageColor = MakeRgb(0, 0, 0);       // bbc
    Rgb itemBackground = MakeRgb(160, 160, 160);    // bg
    Rgb itemForeground = MakeRgb(0, 0, 0);          // fg
    Rgb gameMessageColor = MakeRgb(255, 0, 0);      // no key
    bool showCoordinates = false;                    // coords, 0 or 1
};

extern SettingsRecord Settings;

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
