/*
 * Runs the server's new-game command: a dialog writes colour, time mode, minutes, increment and
 * giveaway into GameState, and StartNewGame sends that setup and the board to the peer before
 * restarting the local game. StartNewGame first checks the connection and the role, then runs the
 * dialog. It builds the message, resets the board only for a fresh game, clears lastMove and
 * sends. Only then does it mark the game running, orient the board and reset the clock and move
 * list. receiveThreadStarted is shared across calls so that only the first new game starts the
 * receive thread.
 */
#include "net/new_game.h"

#include <cstdint>
#include <vector>

#include "net/connection.h"
#include "net/peer.h"
#include "net/receive.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "view/board_view.h"
#include "view/clocks.h"
#include "view/message_log.h"

// Set by the first StartNewGame that gets past the dialog; the fuzz support resets it to false.
std::atomic<bool> receiveThreadStarted{false};

namespace {

// Control ids; the end codes 1, 2 and 9 that DialogEnd returns are a separate set.
enum {
    ID_WHITE = 201, ID_BLACK = 202,
    ID_FRESH_BOARD = 401, ID_CURRENT_BOARD = 402,
    ID_WHITE_MINUTES = 101, ID_BLACK_MINUTES = 501,
    ID_NO_TIME = 303, ID_FORTY_MOVES = 301, ID_BLITZ = 302,
    ID_INCREMENT = 102, ID_GIVEAWAY = 103,
    ID_OK = 1, ID_CANCEL = 2,
};

const DialogControl newGameControls[] = {
    {CTL_GROUP, -1, "This PC's color", 4, 9, 84, 45, CF_NONE},
    {CTL_RADIO, ID_WHITE, "White", 12, 20, 60, 12, CF_GROUP_START},
    {CTL_RADIO, ID_BLACK, "Black", 11, 35, 60, 12, CF_NONE},
    {CTL_GROUP, -1, "Game Load", 4, 60, 84, 45, CF_NONE},
    {CTL_RADIO, ID_FRESH_BOARD, "New game", 11, 72, 60, 12, CF_GROUP_START},
    {CTL_RADIO, ID_CURRENT_BOARD, "Current loaded", 11, 86, 60, 12, CF_NONE},
    {CTL_GROUP, -1, "MaxMinutes to complete ...", 100, 9, 128, 96, CF_NONE},
    {CTL_LABEL, -1, "W:", 105, 27, 13, 12, CF_NONE},
    {CTL_EDIT, ID_WHITE_MINUTES, "10", 123, 25, 28, 12, CF_DIGITS_ONLY},
    {CTL_LABEL, -1, "B:", 105, 43, 13, 12, CF_NONE},
    {CTL_EDIT, ID_BLACK_MINUTES, "10", 123, 42, 28, 12, CF_DIGITS_ONLY},
    {CTL_RADIO, ID_NO_TIME, "No time", 156, 19, 60, 12, CF_GROUP_START},
    {CTL_RADIO, ID_FORTY_MOVES, "40-moves", 156, 33, 60, 12, CF_NONE},
    {CTL_RADIO, ID_BLITZ, "Total (Blitz)", 156, 48, 60, 12, CF_NONE},
    {CTL_LABEL, -1, "+ second value on move:", 107, 65, 85, 12, CF_NONE},
    {CTL_EDIT, ID_INCREMENT, "2", 197, 64, 23, 12, CF_DIGITS_ONLY},
    {CTL_CHECK, ID_GIVEAWAY, "Giveaway", 112, 84, 60, 12, CF_NONE},
    {CTL_BUTTON, ID_OK, "OK", 51, 112, 50, 14, CF_DEFAULT},
    {CTL_BUTTON, ID_CANCEL, "Cancel", 139, 112, 50, 14, CF_NONE},
};

// Leading decimal digits; none gives 0, too many stay at the largest value.
uint32_t ReadNumber(DialogContext* dlg, int id) {
    // Spaces are skipped, then digits accumulate: "  12ab" gives 12, "" gives 0, and "99999999999"
    // stops at UINT32_MAX as soon as the value passes it. The check after each digit keeps the
    // 64-bit sum far from overflow.
    char text[64] = {};
    DialogGetText(dlg, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

const DialogTemplate NewGameDialog = {
    "DIALOG_1", "Korvax Chess - New Game", 240, 134, "MS Sans Serif", 8,
    newGameControls, static_cast<int>(sizeof newGameControls / sizeof newGameControls[0]),
};

bool NewGameDialogProc(DialogContext* dlg, int event, int id) {
    switch (event) {
    // Defaults: this PC plays white, no time, fresh board.
    case DLG_INIT:
        DialogSetChecked(dlg, ID_WHITE, true);
        DialogSetChecked(dlg, ID_NO_TIME, true);
        DialogSetChecked(dlg, ID_FRESH_BOARD, true);
        return true;
    case DLG_COMMAND:
        if (id == ID_OK) {
            // GameState changes only on OK; Cancel and closing the dialog leave it as it was.
            GameState.ownSide = DialogIsChecked(dlg, ID_WHITE) ? WHITE : BLACK;
            GameState.whiteMinutes = ReadNumber(dlg, ID_WHITE_MINUTES);
            GameState.blackMinutes = ReadNumber(dlg, ID_BLACK_MINUTES);
            // Two separate radio reads: if neither Blitz nor No time is checked, both fields are
            // 0, which StartNewGame takes as 40-moves.
            GameState.blitz = DialogIsChecked(dlg, ID_BLITZ) ? 1 : 0;
            GameState.noTime = DialogIsChecked(dlg, ID_NO_TIME) ? 1 : 0;
            GameState.incrementSeconds = ReadNumber(dlg, ID_INCREMENT);
            GameState.giveaway = DialogIsChecked(dlg, ID_GIVEAWAY) ? 1 : 0;
            DialogEnd(dlg, DialogIsChecked(dlg, ID_CURRENT_BOARD) ? 9 : 1);
            return true;
        }
        if (id == ID_CANCEL) {
            DialogEnd(dlg, 2);
            return true;
        }
        return false;
    case DLG_CANCEL:
        DialogEnd(dlg, 2);
        return true;
    default:
        return false;
    }
}

void StartNewGame() {
    // Both refusals only log a line; nothing is sent and GameState is untouched.
    if (!Connection.connected) {
        AppendLog("Not connected.", GameState.ownSide, true);
        return;
    }
    if (Connection.role != ROLE_SERVER) {
        AppendLog("You have not the right to start a new game ; The server must do so.", GameState.ownSide, true);
        return;
    }
    const int choice = RunDialog(NewGameDialog, NewGameDialogProc, true);
    // Any other end code, including 2 and whatever else the platform returns, stops before
    // anything is sent.
    if (choice != 1 && choice != 9) return;
    CountPeerMovesOnTheirWay();

    NewGameMessage message;
    // Blitz wins over No time, and neither gives the 40-moves type.
    message.type = GameState.blitz ? MSG_NEW_GAME_BLITZ : GameState.noTime ? MSG_NEW_GAME_NO_TIME : MSG_NEW_GAME_40_MOVES;
    message.serverColour = GameState.ownSide;
    message.whiteMinutes = GameState.whiteMinutes;
    message.blackMinutes = GameState.blackMinutes;
    message.incrementSeconds = GameState.incrementSeconds;
    message.giveaway = GameState.giveaway ? 1 : 0;

    // Only "New game" resets the board; with "Current loaded" the board is sent as it stands.
    if (choice == 1) {
        ResetBoard();
        RepaintMainWindow();
    }
    // lastMove is cleared to zeros before the board is copied into the message.
    for (int32_t& v : GameState.lastMove) v = 0;
    for (int i = 0; i < BOARD_CELLS; ++i) message.board[i] = GameState.board[i];
    std::vector<uint8_t> bytes;
    EncodeNewGame(message, bytes);
    SendToPeer(bytes);

    GameState.inGame = 1;
    // ToggleRotation flips it: the own colour ends at the bottom.
    BoardView.rotated = GameState.ownSide == WHITE;
    ToggleRotation();

    // The timer stays stopped while the game state, undo point, agreed clocks and move list are
    // reset, and starts again after them.
    StopClockTimer();
    BeginGameState();
    ForgetUndoPoint();
    SetAgreedClocks(0, 0);
    MoveListClear();
    StartClockTimer();

    // exchange returns the old value, so only the call that turns it from false to true starts the
    // thread; later games keep using it.
    if (!receiveThreadStarted.exchange(true)) StartReceiveThread();
}
