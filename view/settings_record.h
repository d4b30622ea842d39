// The Settings record: the colours and switches the board and the log are
// drawn with. The settings file in app/ reads and writes it.
#pragma once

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

inline SettingsRecord Settings;
