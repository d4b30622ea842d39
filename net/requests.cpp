#include "net/requests.h"

#include <deque>
#include <vector>

#include "net/connection.h"
#include "net/peer.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "rules/pgn.h"
#include "view/clocks.h"
#include "view/message_log.h"
#include "view/move_list.h"

namespace {

void GameMessage(const char* text) { AppendLog(text, GameState.ownSide, true); }

// The game serial of each take-back request sent and not yet answered,
// oldest first: the peer answers them in order. UI thread only.
std::deque<uint32_t> takeBackRequestGames;

int AskYesNo(const char* text) {
    return ShowBox("Message", text, BOX_YES_NO, BOX_ICON_NONE, ANSWER_NO);
}

// A request of our own goes ahead on any answer but No.
bool Confirmed() { return AskYesNo("Are you sure ?") != ANSWER_NO; }

bool RequestAllowed() {
    if (!Connection.connected) {
        GameMessage("Not connected.");
        return false;
    }
    if (!GameState.inGame) {
        GameMessage("Not in a game.");
        return false;
    }
    return true;
}

void SendHeaderOnly(uint8_t type) {
    std::vector<uint8_t> message;
    EncodeHeaderOnly(type, message);
    SendToPeer(message);
}

void SendAnswer(uint8_t type, bool accepted) {
    std::vector<uint8_t> message;
    EncodeAnswer(type, accepted, message);
    SendToPeer(message);
}

}  // namespace

void ResignGame() {
    if (!RequestAllowed()) return;
    if (!Confirmed()) return;
    SendHeaderOnly(MSG_RESIGN);
    GameState.inGame = 0;
    SetGameResult(GameState.ownSide == WHITE ? "0-1" : "1-0");
    GameMessage("0-1");
    StopClockTimer();
}

void OfferDraw() {
    if (!RequestAllowed()) return;
    if (!Confirmed()) return;
    SendHeaderOnly(MSG_DRAW_OFFER);
}

void RequestTakeBack() {
    if (!RequestAllowed()) return;
    // Only right after one's own move.
    if (GameState.sideToMove == GameState.ownSide) return;
    if (!Confirmed()) return;
    SendHeaderOnly(MSG_TAKE_BACK_REQUEST);
    takeBackRequestGames.push_back(GameState.gameSerial);
}

void AddSecondsToOpponent(int commandId) {
    if (commandId < 301 || commandId > 306) return;
    const int32_t seconds = (commandId - 300) * 10;
    int32_t& opponentClock = GameState.ownSide == BLACK ? GameState.whiteClock : GameState.blackClock;
    if (opponentClock < seconds) return;
    opponentClock -= seconds;
    AddSecondsMessage message;
    message.whiteClock = GameState.whiteClock;
    message.blackClock = GameState.blackClock;
    std::vector<uint8_t> bytes;
    EncodeAddSeconds(message, bytes);
    SendToPeer(bytes);
}

void HandleDrawOffer() {
    if (AskYesNo("Remote side offers draw. Accept ? ") == ANSWER_YES) {
        GameState.inGame = 0;
        SetGameResult("1/2-1/2");
        SendAnswer(MSG_DRAW_ANSWER, true);
        GameMessage("1/2-1/2");
    } else {
        SendAnswer(MSG_DRAW_ANSWER, false);
    }
}

void HandleDrawAnswer(bool accepted) {
    if (accepted) {
        GameState.inGame = 0;
        SetGameResult("1/2-1/2");
        GameMessage("Draw offer accepted !");
        GameMessage("1/2-1/2");
    } else {
        GameMessage("Draw offer rejected !");
    }
}

void HandleTakeBackRequest() {
    const uint32_t requester = OtherSide(GameState.ownSide);
    const bool undoable = GameState.inGame && GameState.sideToMove == GameState.ownSide && LastMoveUndo.valid &&
                          LastMoveUndo.mover == requester;
    if (!undoable) {
        // We moved after the request was sent, or there is nothing of theirs to undo.
        SendAnswer(MSG_TAKE_BACK_ANSWER, false);
        return;
    }
    if (AskYesNo("Remote side wants to take back last move. Accept ? ") != ANSWER_YES) {
        SendAnswer(MSG_TAKE_BACK_ANSWER, false);
        return;
    }
    TakeBackLastMove();
    ++GameState.peerTurns;   // the peer moves again
    ++GameState.peerTakeBacksGranted;
    SendAnswer(MSG_TAKE_BACK_ANSWER, true);
    GameMessage("Move taken back.");
}

void HandleTakeBackAnswer(bool accepted) {
    // an answer nobody asked for is dropped
    if (takeBackRequestGames.empty()) return;
    const bool sameGame = takeBackRequestGames.front() == GameState.gameSerial;
    takeBackRequestGames.pop_front();
    // Asked before a new game or load: the answer was given about a game that
    // is gone (or, by the server, about a move that crossed the new game and
    // never was on this board), so it undoes nothing here.
    if (!sameGame) return;
    // The peer undid our move only if it had not moved itself; then it is
    // still its turn here and our move is the one we can undo.
    if (accepted && GameState.sideToMove != GameState.ownSide && LastMoveUndo.valid &&
        LastMoveUndo.mover == GameState.ownSide) {
        TakeBackLastMove();
        GameMessage("Move taken back.");
        return;
    }
    GameMessage("Take back refused.");
}
