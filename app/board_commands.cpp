// FEN through the clipboard and the coordinates switch.
#include "app/board_commands.h"

#include <string>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/platform.h"
#include "rules/fen.h"

// Writes the position built by PositionFromGame as FEN to the clipboard; unlike pasting, this
// works whether or not edit mode is on.
void CopyPositionFen() { SetClipboardText(WriteFen(PositionFromGame()).c_str()); }

void PastePositionFen() {
    if (!EditMode) {
        ShowBox("Chess", "You must be in edit mode to do that !", BOX_OK, BOX_ICON_INFO);
        return;
    }
    ChessPosition position;
    std::string error;
    // When parsing fails, the game stays untouched and the message ends with ParseFen's own error
    // text.
    if (!ParseFen(ClipboardText(), position, error)) {
        const std::string text = "The clipboard holds no usable FEN position :\r\n" + error;
        ShowBox("Chess", text.c_str(), BOX_OK, BOX_ICON_STOP);
        return;
    }
    SetGameFromPosition(position);
    // The stored last move belongs to the replaced position, so it is cleared, as entering edit
    // mode also does.
    for (int32_t& v : GameState.lastMove) v = 0;
    RepaintMainWindow();
}

void ToggleCoordinates() {
    // StoreShowCoordinates flips the field and writes it to the settings file, so the menu check
    // on the next line already reads the new value.
    StoreShowCoordinates(!Settings.showCoordinates);
    SetMenuItemChecked(CMD_SHOW_COORDINATES, Settings.showCoordinates);
    RepaintMainWindow();
}
