// The main window: its menu, the layout of the children, the commands,
// colours and fonts, and the board edit mode.
#include "app/main_window.h"

#include <cstring>

#include "app/board_commands.h"
#include "app/settings.h"
#include "net/chat.h"
#include "net/local_move.h"
#include "net/new_game.h"
#include "net/pgn_file.h"
#include "net/requests.h"
#include "net/saved_game.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "view/board_view.h"
#include "view/mouse.h"

namespace {

// Each entry holds a level, a command id and a label, and the id is what MainWindowCommand
// dispatches; for example, "Rotate" gives 205 and so ToggleRotation. Entries with -1 and no label
// sit between groups. The level-2 entries after "Add Seconds to opp" carry 301 to 306.
const MenuItem mainMenu[] = {
    {0, 0, "Game"},
    {1, 201, "New game"},
    {1, 204, "Resign"},
    {1, 206, "Offer draw"},
    {1, 237, "Take back request"},
    {1, -1, nullptr},
    {1, 202, "Save Game"},
    {1, 203, "Load Game"},
    {1, -1, nullptr},
    {1, CMD_EXPORT_PGN, "Export PGN..."},
    {1, CMD_IMPORT_PGN, "Import PGN..."},
    {0, 0, "Chessboard"},
    {1, 205, "Rotate"},
    {1, -1, nullptr},
    {1, 207, "White Box Color"},
    {1, 208, "Black Box Color"},
    {1, -1, nullptr},
    {1, 213, "White Piece Color"},
    {1, 214, "Black Piece Color"},
    {1, -1, nullptr},
    {1, 217, "Pieces Font..."},
    {1, 218, "Move/Clock Font..."},
    {1, 219, "Text Font..."},
    {1, -1, nullptr},
    {1, 209, "Item background"},
    {1, 210, "Item foreground"},
    {1, -1, nullptr},
    {1, 211, "White Message"},
    {1, 212, "Black Message"},
    {1, -1, nullptr},
    {1, 221, "Enter Edit Mode"},
    {1, -1, nullptr},
    {1, 223, "Reset board"},
    {1, 224, "Clear board"},
    {1, -1, nullptr},
    {1, 222, "Exit Edit Mode"},
    {1, -1, nullptr},
    {1, CMD_COPY_FEN, "Copy position (FEN)"},
    {1, CMD_PASTE_FEN, "Paste position (FEN)"},
    {1, CMD_SHOW_COORDINATES, "Show coordinates"},
    {0, 0, "Blitz"},
    {1, 0, "Add Seconds to opp"},
    {2, 301, "10"},
    {2, 302, "20"},
    {2, 303, "30"},
    {2, 304, "40"},
    {2, 305, "50"},
    {2, 306, "60"},
    {0, 0, "Help"},
    {1, 999, "About..."},
};

// Key letters go to the same ids as their menu items: N to 201 (new game), R to 204 (resign) and D
// to 206 (offer draw).
const Accelerator accelerators[] = {{'N', 201}, {'R', 204}, {'D', 206}};

// The custom colours offered by every colour dialog.
const Rgb customColors[16] = {
    MakeRgb(255, 255, 255), MakeRgb(0, 0, 0),     MakeRgb(0, 0, 128),     MakeRgb(0, 128, 0),
    MakeRgb(255, 0, 0),     MakeRgb(128, 0, 0),   MakeRgb(128, 0, 128),   MakeRgb(255, 128, 0),
    MakeRgb(255, 255, 0),   MakeRgb(0, 255, 0),   MakeRgb(0, 128, 128),   MakeRgb(0, 255, 255),
    MakeRgb(0, 0, 255),     MakeRgb(255, 0, 255), MakeRgb(128, 128, 128), MakeRgb(192, 192, 192),
};

// Ties a menu id to the settings key that StoreSetting writes and to the member of SettingsRecord
// that the colour dialog starts from; the keys match those that StoreSetting accepts, otherwise
// nothing would be stored.
struct ColorCommand {
    int id;
    const char* key;
    Rgb SettingsRecord::*field;
};
// MainWindowCommand scans this table before its switch, so these eight ids never reach the switch.
const ColorCommand colorCommands[] = {
    {207, "wc", &SettingsRecord::whiteBoxColor},      {208, "bc", &SettingsRecord::blackBoxColor},
    {213, "awc", &SettingsRecord::whitePieceColor},   {214, "abc", &SettingsRecord::blackPieceColor},
    {209, "bg", &SettingsRecord::itemBackground},     {210, "fg", &SettingsRecord::itemForeground},
    {211, "wwc", &SettingsRecord::whiteMessageColor}, {212, "bbc", &SettingsRecord::blackMessageColor},
};

void ChessBox(const char* text) {
    ShowBox("Chess", text, BOX_OK, BOX_ICON_INFO);
}

// The dialog opens on the current colour, and a cancel changes nothing. Only the item background
// and foreground (209, 210) are pushed to the child controls at once; every other colour takes
// effect through the repaint.
void ChooseSettingColor(const ColorCommand& cmd) {
    Rgb chosen = 0;
    if (!ChooseColor(Settings.*cmd.field, customColors, &chosen)) return;
    StoreSetting(cmd.key, chosen);
    if (cmd.id == 209 || cmd.id == 210) SetChildColors(Settings.itemBackground, Settings.itemForeground);
    RepaintMainWindow();
}

void EditModeCommand(int id) {
    switch (id) {
    // Entering is refused during a game, and the flag is forced off. On success, the last move is
    // cleared and the chat line is disabled, presumably so that the piece letters K/Q/R/B/N/P
    // typed with clicks do not land in it.
    case 221:
        if (GameState.inGame) {
            ChessBox("You cannot enter edit mode while in a game !");
            EditMode = false;
            return;
        }
        ChessBox("You are now in edit mode!\r\n\r\nMiddle click = Clear\r\nK/Q/R/B/N/P + Left/Right click = Insert "
                 "white/black piece");
        EditMode = true;
        for (int32_t& v : GameState.lastMove) v = 0;
        RepaintMainWindow();
        EnableChatLine(false);
        return;
    // Leaving always succeeds, even when edit mode was not on.
    case 222:
        ChessBox("You are now out of edit mode!");
        EditMode = false;
        EnableChatLine(true);
        // the window took the focus back while the line was still disabled
        FocusChatLine();
        return;
    case 223:
        // Resetting and clearing both require edit mode, which itself can only be entered outside
        // a game.
        if (!EditMode) {
            ChessBox("You must be in edit mode to do that !");
            return;
        }
        ResetBoard();
        RepaintMainWindow();
        return;
    case 224:
        if (!EditMode) {
            ChessBox("You must be in edit mode to do that !");
            return;
        }
        // the 64 squares only; the spare row and column stay
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) GameState.board[CellIndex(row, col)] = EMPTY;
        InvalidateMainWindow();
        return;
    default:
        return;
    }
}

void AboutBox() {
    ShowBox("Korvax Chess", "Korvax Chess version 5.0\r\nChess for two players on two computers, over one TCP connection.",
            BOX_OK, BOX_ICON_INFO);
}

// ------------------------------------------------------------------ handlers

void OnCreate() {
    // The child colours and the coordinates check come from the settings already loaded at
    // start-up, so the window matches the file from the first paint.
    SetChildColors(Settings.itemBackground, Settings.itemForeground);
    SetArrowCursor();
    SetMenuItemChecked(CMD_SHOW_COORDINATES, Settings.showCoordinates);
}

void OnPaint() { PaintBoard(); }

void OnMouse(int button, int pressed, int x, int y) {
    // The left button is passed on at both press and release, while the right and middle buttons
    // are passed on only when pressed, so their releases are dropped.
    if (button == MOUSE_LEFT) {
        if (pressed)
            OnLeftPress(x, y);
        else
            OnLeftRelease(x, y);
    } else if (button == MOUSE_RIGHT && pressed) {
        OnRightPress(x, y);
    } else if (button == MOUSE_MIDDLE && pressed) {
        OnMiddlePress(x, y);
    }
}

void OnClose() {
    // No question, nothing sent: the peer learns of it from the closed connection.
    DestroyMainWindow();
    QuitApplication(0);
}

// Each time the window is activated, the focus goes back to the chat line.
void OnActivate() { FocusChatLine(); }

}  // namespace

const MenuItem* MainMenuItems(int* count) {
    // The count may be null, in which case only the table is returned; it is the same table handed
    // to the window.
    if (count) *count = static_cast<int>(sizeof mainMenu / sizeof mainMenu[0]);
    return mainMenu;
}

bool OpenMainWindow() {
    // The move player is registered before the window exists, so no mouse event can arrive without
    // it.
    SetMovePlayer(PlayUserMove);
    MainWindowSpec spec{};
    spec.title = "Korvax Chess , Listening...";
    spec.menu = mainMenu;
    spec.menuCount = static_cast<int>(sizeof mainMenu / sizeof mainMenu[0]);
    spec.accelerators = accelerators;
    spec.acceleratorCount = static_cast<int>(sizeof accelerators / sizeof accelerators[0]);
    spec.handlers.onCreate = OnCreate;
    spec.handlers.onResize = LayoutChildren;
    spec.handlers.onPaint = OnPaint;
    spec.handlers.onMouse = OnMouse;
    spec.handlers.onCommand = MainWindowCommand;
    spec.handlers.onClose = OnClose;
    spec.handlers.onActivate = OnActivate;
    // On failure, StartupMain shows the error and removes the piece font file.
    if (!CreateMainWindow(spec)) return false;
    FocusChatLine();
    return true;
}

void LayoutChildren(int clientWidth, int clientHeight) {
    const BoardGeometryResult g = BoardGeometry(clientWidth, clientHeight);
    // The piece font height is the smaller cell side minus 2, and at least 1; for example, cells
    // of 60 by 55 give 53.
    const int s = g.cw < g.ch ? g.cw : g.ch;
    const int fontHeight = s - 2 > 1 ? s - 2 : 1;
    BoardView.piecesFontHeight = fontHeight;
    SetPiecesFontHeight(fontHeight);
    // The right column starts at the board width g.W and is 30% of the client width, with integer
    // division. For a height of 800, the clocks take 0 to 80, the moves 80 to 520 and the log 520
    // to 800, while the chat sits under the board at 760 with a height of 40.
    const int right = clientWidth * 30 / 100;
    PlaceChild(CHILD_CLOCKS, g.W, 0, right, clientHeight * 10 / 100);
    PlaceChild(CHILD_MOVES, g.W, clientHeight * 10 / 100, right, clientHeight * 55 / 100);
    ShowChild(CHILD_TALK, false);
    PlaceChild(CHILD_LOG, g.W, clientHeight * 65 / 100, right, clientHeight * 35 / 100);
    PlaceChild(CHILD_CHAT, 0, clientHeight * 95 / 100, g.W, clientHeight * 5 / 100);
}

void MainWindowCommand(int id) {
    // The colour commands are matched first; any other id falls through to the switch.
    for (const ColorCommand& cmd : colorCommands)
        if (cmd.id == id) {
            ChooseSettingColor(cmd);
            return;
        }
    switch (id) {
    // Id 1 has no menu entry or accelerator here; it sends the chat line.
    case 1: SendChatLine(); return;
    case 201: StartNewGame(); return;
    case 202: SaveGame(); return;
    case 203: LoadGame(); return;
    case 204: ResignGame(); return;
    case 205: ToggleRotation(); return;
    case 206: OfferDraw(); return;
    case 237: RequestTakeBack(); return;
    case 217:
        // Only the pieces font forces a repaint, and only when the dialog reports a choice.
        if (ChoosePiecesFont()) RepaintMainWindow();
        return;
    case 218: ChooseListFont(); return;
    case 219: ChooseLogFont(); return;
    case 221: case 222: case 223: case 224: EditModeCommand(id); return;
    // The menu id itself is passed on, so AddSecondsToOpponent receives 301 to 306, not the
    // seconds.
    case 301: case 302: case 303: case 304: case 305: case 306: AddSecondsToOpponent(id); return;
    case 999: AboutBox(); return;
    case CMD_EXPORT_PGN: ExportPgnFile(); return;
    case CMD_IMPORT_PGN: ImportPgnFile(); return;
    case CMD_COPY_FEN: CopyPositionFen(); return;
    case CMD_PASTE_FEN: PastePositionFen(); return;
    case CMD_SHOW_COORDINATES: ToggleCoordinates(); return;
    default: return;   // unknown ids are ignored
    }
}
