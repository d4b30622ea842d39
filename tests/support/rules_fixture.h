// Fixture and small helpers for the rules suites: a game in progress on a
// position given as a FEN placement, and a readable picture of the whole
// game state for "nothing changed" checks. Nothing here needs more than the
// rules library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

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
    void SetUp() override {
        ClearGameState();
        ForgetUndoPoint();
    }

    // A game in progress with `side` to move on this PC.
    static void StartGame(const std::string& fen, uint32_t side) {
        SetBoardFromFen(fen);
        GameState.inGame = 1;
        GameState.sideToMove = side;
        GameState.ownSide = side;
    }

    // The rules' side of a user move: what it came to, and the new piece a
    // promotion gets (a kind, 2 knight .. 6 king; 0 for the first choice).
    static MoveReport RulesMove(const char* from, const char* to, int promotionKind = 0) {
        GameState.moveFrom = Sq(from);
        GameState.moveTo = Sq(to);
        chosenKind = promotionKind;
        MoveReport r;
        AttemptMove(false, false, &r, [](uint32_t) { return chosenKind; });
        return r;
    }
    static inline int chosenKind = 0;
};
