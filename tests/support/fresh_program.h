// Header only: it drives the headless platform, which the Qt tests do not link.
// Puts the program's records back to their start values, as a test or a
// simulated PC begins: nothing recorded, the socket as the peer sink, no game,
// no undo point, the board view, edit mode and clock timer at rest, and no
// receive thread started by a new game yet.
#pragma once

#include "net/new_game.h"
#include "net/peer.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "view/board_view.h"
#include "view/clocks.h"

inline void FreshProgramRecords() {
    FakeReset();
    SetPeerSink({});
    ClearGameState();
    ForgetUndoPoint();
    BoardView = BoardViewRecord();
    EditMode = false;
    clockTimerId = 0;
    receiveThreadStarted = false;
}
