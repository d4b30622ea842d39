// Fixture and small helpers for the rules suites: a game in progress on a
// position given as a FEN placement, the bytes sent to the peer, and a
// readable picture of the whole game state for "nothing changed" checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "net/peer.h"
#include "platform/fake/fake_platform.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "rules/rules.h"
#include "support/test_support.h"

// "e4" -> row 3, column 4.
inline Square Sq(const char* name) {
    return Square{name[1] - '1', name[0] - 'a'};
}

// Every field of GameState, as text, so a difference reads plainly.
inline std::string Snapshot() {
    const GameStateRecord& g = GameState;
    std::ostringstream s;
    s << "board " << BoardFen() << " cells";
    for (int i = 0; i < BOARD_CELLS; ++i) s << ' ' << g.board[i];
    s << "\nfrom " << g.moveFrom.row << ',' << g.moveFrom.col << " to " << g.moveTo.row << ',' << g.moveTo.col
      << " ep " << g.enPassant.row << ',' << g.enPassant.col << "\ninGame " << int(g.inGame) << " side "
      << g.sideToMove << " own " << g.ownSide << " giveaway " << int(g.giveaway) << " kingMoved "
      << int(g.kingMoved) << " rook0 " << int(g.rookMovedCol0) << " rook7 " << int(g.rookMovedCol7)
      << "\ncounts " << g.whiteMoveCount << ' ' << g.blackMoveCount << " last " << g.lastMove[0] << ','
      << g.lastMove[1] << ',' << g.lastMove[2] << ',' << g.lastMove[3] << "\nclocks " << g.whiteClock << ' '
      << g.blackClock << " blitz " << int(g.blitz) << " inc " << g.incrementSeconds;
    return s.str();
}

class RulesFixture : public ::testing::Test {
protected:
    std::vector<std::vector<uint8_t>> sent;

    void SetUp() override {
        FakeReset();
        ClearGameState();
        ForgetUndoPoint();
        sent.clear();
        SetPeerSink([this](const uint8_t* bytes, size_t size) { sent.emplace_back(bytes, bytes + size); });
    }
    void TearDown() override {
        SetPeerSink(nullptr);
        SetDialogHook(nullptr);
    }

    // A game in progress with `side` to move on this PC.
    static void StartGame(const std::string& fen, uint32_t side) {
        SetBoardFromFen(fen);
        GameState.inGame = 1;
        GameState.sideToMove = side;
        GameState.ownSide = side;
    }

    static bool UserMove(const char* from, const char* to) {
        GameState.moveFrom = Sq(from);
        GameState.moveTo = Sq(to);
        return AttemptMove(false, false);
    }

    // The promotion dialog selects the entry named `entry` and presses OK.
    static void PickOnPromotion(const std::string& entry) {
        SetDialogHook([entry](const DialogTemplate&, DialogContext* dlg) {
            const std::vector<std::string> items = FakeDialogListItems(dlg, 901);
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == entry) DialogListSelect(dlg, 901, static_cast<int>(i));
            DialogSend(dlg, DLG_COMMAND, 1);
        });
    }
};
