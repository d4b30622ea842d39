// The server's "New game": its dialog, the message it sends and the fresh game.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/new_game.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "support/net_fixture.h"
#include "support/test_support.h"
#include "view/board_view.h"
#include "view/clocks.h"

namespace {

using DialogScript = std::function<void(DialogContext*)>;

class NewGameTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        Connection.role = ROLE_SERVER;
        Connection.connected = 1;
        ResetBoard();
    }

    // Runs "New game" with the dialog driven by script; counts the dialogs.
    void RunNewGame(const DialogScript& script) {
        // The hook is installed only for the duration of StartNewGame. Each dialog shown must be
        // the New game template: it is checked by name and counted, and its context goes to the
        // script, which sets controls and presses the button that ends the dialog.
        SetDialogHook([this, script](const DialogTemplate& t, DialogContext* dlg) {
            ++dialogs;
            EXPECT_STREQ(t.name, "DIALOG_1");
            script(dlg);
        });
        // Records whether the receive thread was already running, so the title check below runs
        // only on the call that first starts it. A second new game in the same test queues no such
        // UI job.
        const bool threadBefore = receiveThreadStarted;
        StartNewGame();
        // Clearing the hook keeps later dialogs from running a stale script or adding to the
        // count.
        SetDialogHook({});
        // the receive thread's start runs on the UI thread before anything else
        if (!threadBefore && receiveThreadStarted) {
            // Waits until at least one queued UI job has run, with 5000 as the wait limit.
            // rfind(prefix, 0) can only match at position 0, so comparing its result with 0 is a
            // starts-with test on the title.
            ASSERT_GE(PumpUiJobs(1, 5000), 1);
            EXPECT_EQ(MainWindowTitle().rfind("Korvax Chess connected to 127.0.0.1:", 0), 0u);
        }
    }

    // Builds a script that sends one DLG_COMMAND per id, in order. The earlier ids pick radio
    // buttons or toggle the checkbox, and the last one is normally 1 (OK) or 2 (Cancel). The ids
    // are captured by value, so the script outlives the argument.
    static DialogScript Click(std::vector<int> ids) {
        return [ids](DialogContext* dlg) {
            for (int id : ids) DialogSend(dlg, DLG_COMMAND, id);
        };
    }

    // Never reset inside a test. RefusedWithoutConnectionOrOnTheClient therefore expects 0 across
    // all three cases, and CancelChangesNothing expects 2 across its two scripts.
    int dialogs = 0;
};

// Pins every control of the template, in order. The ids it fixes are the ones the other tests
// click: 201/202 colour, 401/402 game load, 303/301/302 time mode, 101/501 minutes, 102 increment,
// 103 giveaway and 1/2 OK/Cancel.
TEST_F(NewGameTest, DialogTemplate) {
    EXPECT_STREQ(NewGameDialog.name, "DIALOG_1");
    EXPECT_STREQ(NewGameDialog.title, "Korvax Chess - New Game");
    EXPECT_EQ(NewGameDialog.width, 240);
    EXPECT_EQ(NewGameDialog.height, 134);
    EXPECT_STREQ(NewGameDialog.fontFace, "MS Sans Serif");
    EXPECT_EQ(NewGameDialog.fontPoints, 8);
    const DialogControl expected[] = {
        {CTL_GROUP, -1, "This PC's color", 4, 9, 84, 45, CF_NONE},
        {CTL_RADIO, 201, "White", 12, 20, 60, 12, CF_GROUP_START},
        {CTL_RADIO, 202, "Black", 11, 35, 60, 12, CF_NONE},
        {CTL_GROUP, -1, "Game Load", 4, 60, 84, 45, CF_NONE},
        {CTL_RADIO, 401, "New game", 11, 72, 60, 12, CF_GROUP_START},
        {CTL_RADIO, 402, "Current loaded", 11, 86, 60, 12, CF_NONE},
        {CTL_GROUP, -1, "MaxMinutes to complete ...", 100, 9, 128, 96, CF_NONE},
        {CTL_LABEL, -1, "W:", 105, 27, 13, 12, CF_NONE},
        {CTL_EDIT, 101, "10", 123, 25, 28, 12, CF_DIGITS_ONLY},
        {CTL_LABEL, -1, "B:", 105, 43, 13, 12, CF_NONE},
        {CTL_EDIT, 501, "10", 123, 42, 28, 12, CF_DIGITS_ONLY},
        {CTL_RADIO, 303, "No time", 156, 19, 60, 12, CF_GROUP_START},
        {CTL_RADIO, 301, "40-moves", 156, 33, 60, 12, CF_NONE},
        {CTL_RADIO, 302, "Total (Blitz)", 156, 48, 60, 12, CF_NONE},
        {CTL_LABEL, -1, "+ second value on move:", 107, 65, 85, 12, CF_NONE},
        {CTL_EDIT, 102, "2", 197, 64, 23, 12, CF_DIGITS_ONLY},
        {CTL_CHECK, 103, "Giveaway", 112, 84, 60, 12, CF_NONE},
        {CTL_BUTTON, 1, "OK", 51, 112, 50, 14, CF_DEFAULT},
        {CTL_BUTTON, 2, "Cancel", 139, 112, 50, 14, CF_NONE},
    };
    const int n = static_cast<int>(sizeof expected / sizeof expected[0]);
    // Asserting the count first stops the test before the loop could index past the template's
    // control array.
    ASSERT_EQ(NewGameDialog.controlCount, n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(expected[i].text);
        const DialogControl& a = NewGameDialog.controls[i];
        const DialogControl& e = expected[i];
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.id, e.id);
        EXPECT_STREQ(a.text, e.text);
        EXPECT_EQ(a.x, e.x);
        EXPECT_EQ(a.y, e.y);
        EXPECT_EQ(a.w, e.w);
        EXPECT_EQ(a.h, e.h);
        EXPECT_EQ(a.flags, e.flags);
    }
}

// Game state is set to black, blitz and 99 minutes before the dialog opens. The dialog still shows
// White, No time, New game, 10/10 minutes and an increment of 2, so it never prefills from
// GameState. Cancel (2) then closes it.
TEST_F(NewGameTest, DialogOpensWithItsOwnDefaultsWhateverTheGameState) {
    GameState.ownSide = BLACK;
    GameState.blitz = 1;
    GameState.whiteMinutes = 99;
    RunNewGame([](DialogContext* dlg) {
        for (int id : {201, 303, 401}) EXPECT_TRUE(DialogIsChecked(dlg, id)) << id;
        for (int id : {202, 301, 302, 402, 103}) EXPECT_FALSE(DialogIsChecked(dlg, id)) << id;
        char text[16];
        DialogGetText(dlg, 101, text, sizeof text);
        EXPECT_STREQ(text, "10");
        DialogGetText(dlg, 501, text, sizeof text);
        EXPECT_STREQ(text, "10");
        DialogGetText(dlg, 102, text, sizeof text);
        EXPECT_STREQ(text, "2");
        DialogSend(dlg, DLG_COMMAND, 2);
    });
    EXPECT_EQ(dialogs, 1);
}

// Not being connected is reported even on the client, so that check comes before the role check.
// The client role with a connection gets its own message.
TEST_F(NewGameTest, RefusedWithoutConnectionOrOnTheClient) {
    struct Case {
        uint8_t connected;
        SessionRole role;
        const char* message;
    } cases[] = {
        {0, ROLE_SERVER, "Not connected."},
        {0, ROLE_CLIENT, "Not connected."},
        {1, ROLE_CLIENT, "You have not the right to start a new game ; The server must do so."},
    };
    for (const Case& c : cases) {
        // FakeReset clears the collected messages, so each case's list holds only its own message.
        // The connection fields are set by hand because the loop changes them.
        FakeReset();
        Connection.connected = c.connected;
        Connection.role = c.role;
        RunNewGame(Click({1}));
        EXPECT_EQ(GameMessages(), std::vector<std::string>({c.message}));
    }
    // After all cases: no dialog was shown, no thread started, nothing reached the peer within 50
    // and no game began.
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(receiveThreadStarted);
    EXPECT_TRUE(PeerNothingArrives(link.peer, 50));
    EXPECT_EQ(GameState.inGame, 0);
}

// Each case pairs a dialog script with the message type, server colour, minutes, increment and
// giveaway flag it must produce.
TEST_F(NewGameTest, OptionsGoIntoTheGameAndTheMessage) {
    struct Case {
        const char* name;
        DialogScript script;
        uint8_t type;
        uint32_t ownSide, whiteMinutes, blackMinutes, increment;
        uint8_t giveaway;
    } cases[] = {
        {"defaults", Click({1}), MSG_NEW_GAME_NO_TIME, WHITE, 10, 10, 2, 0},
        {"blitz", Click({302, 1}), MSG_NEW_GAME_BLITZ, WHITE, 10, 10, 2, 0},
        {"40 moves", Click({301, 1}), MSG_NEW_GAME_40_MOVES, WHITE, 10, 10, 2, 0},
        {"black", Click({202, 1}), MSG_NEW_GAME_NO_TIME, BLACK, 10, 10, 2, 0},
        {"giveaway", Click({103, 1}), MSG_NEW_GAME_NO_TIME, WHITE, 10, 10, 2, 1},
        {"numbers",
         [](DialogContext* dlg) {
             // An empty edit reads as 0. The 11-digit increment clamps to 0xFFFFFFFF rather than
             // wrapping, which would give 1215752191.
             DialogSetText(dlg, 101, "");
             DialogSetText(dlg, 501, "45");
             DialogSetText(dlg, 102, "99999999999");
             DialogSend(dlg, DLG_COMMAND, 1);
         },
         MSG_NEW_GAME_NO_TIME, WHITE, 0, 45, 0xFFFFFFFFu, 0},
        {"enter key is OK after choosing blitz and black", Click({202, 302, 1}), MSG_NEW_GAME_BLITZ, BLACK, 10, 10, 2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the fakes between cases makes NextSent return this case's message and leaves
        // GameMessages empty before the run.
        FakeReset();
        RunNewGame(c.script);
        const std::vector<uint8_t> sent = NextSent();
        ASSERT_EQ(sent.size(), NEW_GAME_SIZE);
        const NewGameMessage m = DecodeNewGame(sent.data());
        EXPECT_EQ(m.type, c.type);
        // The message has one fixed size, and the 32-bit field at offset 1 repeats that size after
        // the type byte.
        EXPECT_EQ(GetU32(sent.data(), 1), NEW_GAME_SIZE);
        EXPECT_EQ(m.serverColour, c.ownSide);
        EXPECT_EQ(m.whiteMinutes, c.whiteMinutes);
        EXPECT_EQ(m.blackMinutes, c.blackMinutes);
        EXPECT_EQ(m.incrementSeconds, c.increment);
        EXPECT_EQ(m.giveaway, c.giveaway);
        const std::vector<int32_t> start = StartBoard();
        EXPECT_EQ(std::vector<int32_t>(m.board, m.board + BOARD_CELLS), start);

        // Local state mirrors the message. The blitz and noTime flags come from the type, so
        // 40-moves leaves both at 0. The board view rotates only when the server plays black.
        EXPECT_EQ(GameState.ownSide, c.ownSide);
        EXPECT_EQ(GameState.blitz, c.type == MSG_NEW_GAME_BLITZ);
        EXPECT_EQ(GameState.noTime, c.type == MSG_NEW_GAME_NO_TIME);
        EXPECT_EQ(GameState.giveaway, c.giveaway);
        EXPECT_EQ(BoardView.rotated, c.ownSide == BLACK);
        EXPECT_EQ(GameState.inGame, 1);
        EXPECT_TRUE(GameMessages().empty()) << "the server logs nothing for a new game";
        EXPECT_EQ(RunningTimerCount(), 1);
        EXPECT_TRUE(receiveThreadStarted);
    }
}

TEST_F(NewGameTest, FreshGameInTheMiddleOfAGame) {
    // NextSent consumes the first game's message so that the later NextSent reads the second one.
    RunNewGame(Click({1}));
    NextSent();
    // some play
    SetBoardFromFen("4k3/8/8/8/8/8/8/4K3");
    GameState.sideToMove = BLACK;
    GameState.whiteMoveCount = 9;
    GameState.blackMoveCount = 8;
    GameState.whiteClock = 55;
    GameState.blackClock = -3;
    GameState.kingMoved = GameState.rookMovedCol0 = GameState.rookMovedCol7 = 1;
    GameState.enPassant = Square{2, 2};
    GameState.lastMove[0] = 1;
    GameState.lastMove[2] = 3;
    // A move-list row and a saved undo point are added so the second new game can be seen clearing
    // both.
    MoveListInsertRow(0, "1");
    SaveUndoPoint(WHITE);

    RunNewGame(Click({1}));
    const std::vector<uint8_t> sent = NextSent();
    const NewGameMessage m = DecodeNewGame(sent.data());
    EXPECT_EQ(std::vector<int32_t>(m.board, m.board + BOARD_CELLS), StartBoard());
    EXPECT_EQ(std::vector<int32_t>(GameState.board, GameState.board + BOARD_CELLS), StartBoard());
    EXPECT_EQ(GameState.sideToMove, WHITE);
    EXPECT_EQ(GameState.whiteMoveCount + GameState.blackMoveCount, 0u);
    EXPECT_EQ(GameState.whiteClock, 0);
    EXPECT_EQ(GameState.blackClock, 0);
    EXPECT_EQ(GameState.kingMoved + GameState.rookMovedCol0 + GameState.rookMovedCol7, 0);
    EXPECT_TRUE(IsNoSquare(GameState.enPassant));
    for (int v : GameState.lastMove) EXPECT_EQ(v, 0);
    EXPECT_EQ(MoveListRowCount(), 0);
    EXPECT_FALSE(LastMoveUndo.valid);
    // Still exactly one running timer after two starts.
    EXPECT_EQ(RunningTimerCount(), 1);

    // the one receive thread reads what the client sends
    std::vector<uint8_t> chat;
    // The client's chat arrives through the receive thread started by the first new game. It is
    // logged under <black> because the server played white with the defaults.
    EncodeChat("hi", chat);
    Deliver(chat);
    ASSERT_FALSE(FakeLogLines().empty());
    EXPECT_EQ(FakeLogLines().back().text, "<black> hi\r\n");
}

// "Current loaded" sends and keeps the placed pieces. Side to move, move counts, the last move and
// the move list still start fresh.
TEST_F(NewGameTest, CurrentLoadedKeepsThePositionAndStartsAFreshGame) {
    SetBoardFromFen("r3k2r/8/8/3q4/8/8/8/R3K2R");
    const std::vector<int32_t> kept(GameState.board, GameState.board + BOARD_CELLS);
    GameState.sideToMove = BLACK;
    GameState.blackMoveCount = 20;
    GameState.lastMove[1] = 4;
    MoveListInsertRow(0, "1");
    RunNewGame(Click({402, 1}));
    const std::vector<uint8_t> sent = NextSent();
    const NewGameMessage m = DecodeNewGame(sent.data());
    EXPECT_EQ(std::vector<int32_t>(m.board, m.board + BOARD_CELLS), kept);
    EXPECT_EQ(std::vector<int32_t>(GameState.board, GameState.board + BOARD_CELLS), kept);
    EXPECT_EQ(GameState.sideToMove, WHITE);
    EXPECT_EQ(GameState.blackMoveCount, 0u);
    EXPECT_EQ(GameState.lastMove[1], 0);
    EXPECT_EQ(MoveListRowCount(), 0);
    EXPECT_EQ(GameState.inGame, 1);
}

// Two ways out: the Cancel button after changing colour and time mode, and a DLG_CANCEL message.
// Neither may change the game, start the thread, send anything or add a timer.
TEST_F(NewGameTest, CancelChangesNothing) {
    GameState.inGame = 1;
    GameState.blitz = 1;
    GameState.ownSide = BLACK;
    GameState.whiteMoveCount = 3;
    GameState.whiteMinutes = 7;
    // One timer runs beforehand, so the count of 1 below shows that cancelling neither stops it
    // nor adds another.
    StartClockTimer();
    // The whole record is snapshotted, but only the board is compared byte-wise; the other fields
    // are checked one by one.
    const GameStateRecord before = GameState;
    for (const DialogScript& script :
         {Click({202, 301, 2}), DialogScript([](DialogContext* dlg) { DialogSend(dlg, DLG_CANCEL, 2); })}) {
        RunNewGame(script);
        EXPECT_EQ(memcmp(GameState.board, before.board, sizeof before.board), 0);
        EXPECT_EQ(GameState.ownSide, BLACK);
        EXPECT_EQ(GameState.blitz, 1);
        EXPECT_EQ(GameState.whiteMinutes, 7u);
        EXPECT_EQ(GameState.whiteMoveCount, 3u);
        EXPECT_EQ(GameState.inGame, 1);
        EXPECT_EQ(RunningTimerCount(), 1);
    }
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(receiveThreadStarted);
    EXPECT_TRUE(PeerNothingArrives(link.peer, 50));
}

}  // namespace
