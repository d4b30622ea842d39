// The receive thread against a scripted peer over loopback TCP: every message
// kind, framing, the ends of the connection and hostile values.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/new_game.h"
#include "net/receive.h"
#include "net/requests.h"
#include "net/saved_game.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "support/net_fixture.h"
#include "support/test_support.h"
#include "view/board_view.h"
#include "view/settings_record.h"

namespace {

// A running game on the start position, this PC white unless said otherwise.
class ReceiveTest : public NetFixture {
protected:
    // Each test starts with a running game from the start position, white to move, and a receive
    // thread already reading the link, so whatever the peer writes is parsed at once.
    void SetUp() override {
        NetFixture::SetUp();
        ResetBoard();
        GameState.inGame = 1;
        GameState.ownSide = WHITE;
        GameState.sideToMove = WHITE;
        GameState.noTime = 1;
        StartReceiving();
    }

    // The three cells of one move-list row: the number, white's move and black's move.
    std::vector<std::string> MoveRow(int row) {
        return {MoveListCell(row, 0), MoveListCell(row, 1), MoveListCell(row, 2)};
    }
};

// Compares field by field, with the board and the last move compared bytewise, so padding inside
// the record cannot make equal states differ. The ignored-message tests use it to show that
// nothing changed.
bool SameGameState(const GameStateRecord& a, const GameStateRecord& b) {
    if (memcmp(a.board, b.board, sizeof a.board) != 0) return false;
    return a.moveFrom.row == b.moveFrom.row && a.moveFrom.col == b.moveFrom.col && a.moveTo.row == b.moveTo.row &&
           a.moveTo.col == b.moveTo.col && a.enPassant.row == b.enPassant.row && a.enPassant.col == b.enPassant.col &&
           a.inGame == b.inGame && a.sideToMove == b.sideToMove && a.ownSide == b.ownSide &&
           a.giveaway == b.giveaway && a.kingMoved == b.kingMoved && a.rookMovedCol0 == b.rookMovedCol0 &&
           a.rookMovedCol7 == b.rookMovedCol7 && a.whiteMoveCount == b.whiteMoveCount &&
           a.blackMoveCount == b.blackMoveCount && memcmp(a.lastMove, b.lastMove, sizeof a.lastMove) == 0 &&
           a.blitz == b.blitz && a.noTime == b.noTime && a.whiteMinutes == b.whiteMinutes &&
           a.blackMinutes == b.blackMinutes && a.incrementSeconds == b.incrementSeconds &&
           a.whiteClock == b.whiteClock && a.blackClock == b.blackClock;
}

// ------------------------------------------------------------------ start and the ends of the connection

TEST_F(ReceiveTest, StartNamesThePeerInTheTitleAndMarksConnected) {
    // The title carries the loopback address and the peer's port from the link.
    EXPECT_EQ(MainWindowTitle(), "Korvax Chess connected to 127.0.0.1:" + std::to_string(link.peerPort));
    EXPECT_EQ(Connection.connected, 1);
}

// A main window whose closing is only recorded, as the receive thread asks for it.
const bool& OpenWindowRecordingClose() {
    // A static flag can be set by a lambda without captures and keeps the returned reference
    // valid; each call resets it to false.
    static bool closed;
    closed = false;
    MainWindowSpec spec{"Korvax Chess , Listening...", nullptr, 0, nullptr, 0, {}};
    spec.handlers.onClose = [] { closed = true; };
    CreateMainWindow(spec);
    return closed;
}

TEST_F(ReceiveTest, PeerClosingBetweenMessagesEndsTheGameButNotTheProgram) {
    const bool& closed = OpenWindowRecordingClose();

    // Half-closing the peer's side gives the receive thread an end of stream at a message
    // boundary.
    shutdown(link.peer, SHUT_WR);
    // The join pumps UI jobs while it waits, so work the thread posts to the UI can run and the
    // thread can finish.
    ASSERT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
    // A last pump runs any jobs posted just before the thread ended.
    FakePumpUi(50);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Connection is terminated !"}));
    EXPECT_EQ(GameState.inGame, 0);
    EXPECT_EQ(Connection.connected, 0);
    // A clean end of stream ends the game and the connection but does not ask the window to close.
    EXPECT_FALSE(closed);
    EXPECT_EQ(MainWindowTitle(), "Korvax Chess , not connected") << "the title no longer names the peer";
}

// After the peer left, the program answers the game commands itself.
TEST_F(ReceiveTest, AfterThePeerLeftTheRequestsAnswerNotConnected) {
    shutdown(link.peer, SHUT_WR);
    ASSERT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
    FakePumpUi(50);
    FakeReset();
    // Even with the game flag set, each request looks at the connection first.
    GameState.inGame = 1;   // even with a game flag still set
    Connection.role = ROLE_SERVER;
    // Resign, draw offer, take-back and new game each print "Not connected." and send nothing to
    // the peer.
    for (void (*command)() : {ResignGame, OfferDraw, RequestTakeBack, StartNewGame}) command();
    EXPECT_EQ(GameMessages(), std::vector<std::string>(4, "Not connected."));
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(PeerNothingArrives(link.peer, 50));
}

TEST_F(ReceiveTest, ConnectionLostInsideAMessageClosesTheProgram) {
    const bool& closed = OpenWindowRecordingClose();

    // A move message cut to 20 bytes, followed by end of stream, makes the thread lose the
    // connection inside a message.
    std::vector<uint8_t> move = MoveBytes(1, 4, 3, 4);
    move.resize(20);
    ASSERT_TRUE(PeerWrite(link.peer, move));
    shutdown(link.peer, SHUT_WR);
    ASSERT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
    FakePumpUi(50);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Connection is terminated !"}));
    // This ending asks the window to close and resets the title, but the move is not applied: the
    // pawn stays on e2.
    EXPECT_TRUE(closed);
    EXPECT_EQ(MainWindowTitle(), "Korvax Chess , not connected");
    // this path leaves the flags alone; the program is closing
    EXPECT_EQ(GameState.inGame, 1);
    EXPECT_EQ(Connection.connected, 1);
    EXPECT_EQ(GameState.board[CellIndex(1, 4)], W_PAWN);
}

// A type of 13 or more cannot be framed: the connection counts as broken.
TEST_F(ReceiveTest, UnknownTypeEndsTheConnectionWithAMessage) {
    // The first value uses the thread started in SetUp; the others need a new one, because each
    // failure ends the thread.
    for (uint8_t type : {uint8_t{13}, uint8_t{14}, uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(type));
        if (type != 13) {
            // a fresh thread on the same link
            FakeReset();
            GameState.inGame = 1;
            StartReceiving();
        }
        ASSERT_EQ(Connection.connected, 1);
        // the type byte alone: what follows it would be read by the next thread
        ASSERT_TRUE(PeerWrite(link.peer, {type}));
        ASSERT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
        EXPECT_EQ(GameMessages(), std::vector<std::string>({"Connection is terminated !"}));
        EXPECT_EQ(GameState.inGame, 0);
        EXPECT_EQ(Connection.connected, 0);
        EXPECT_EQ(MainWindowTitle(), "Korvax Chess , not connected");
    }
    // nothing after it is read any more
    ASSERT_TRUE(PeerWrite(link.peer, HeaderBytes(MSG_RESIGN)));
    EXPECT_EQ(FakePumpUi(50), 0);
    EXPECT_EQ(GameMessages().size(), 1u);
}

// ------------------------------------------------------------------ framing

TEST_F(ReceiveTest, AMessageArrivingOneByteAtATimeIsAppliedOnceWhole) {
    // From e2 (row 1, col 4) to e4 (row 3, col 4), with no promotion and the en passant square e3
    // (row 2, col 4).
    const std::vector<uint8_t> move = MoveBytes(1, 4, 3, 4, 0, 2, 4);
    // This is black's PC, so the white move is the peer's.
    GameState.ownSide = BLACK;
    GameState.sideToMove = WHITE;
    for (size_t i = 0; i < move.size(); ++i) {
        ASSERT_TRUE(PeerWrite(link.peer, {move[i]}));
        // Pumping after every byte but the last finds no job: the thread posts the move only once
        // the whole message has arrived.
        if (i + 1 < move.size()) {
            ASSERT_EQ(FakePumpUi(5), 0) << "applied before byte " << i + 1 << " arrived";
        }
    }
    // Waits for at least one job after the last byte has been written.
    ASSERT_GE(PumpUiJobs(1, 5000), 1);
    EXPECT_EQ(GameState.board[CellIndex(3, 4)], W_PAWN);
    EXPECT_EQ(GameState.board[CellIndex(1, 4)], 0);
    EXPECT_EQ(MoveRow(0), std::vector<std::string>({"1", "e2-e4", ""}));
}

TEST_F(ReceiveTest, TwoMessagesInOneWriteAreTakenApart) {
    GameState.ownSide = BLACK;
    std::vector<uint8_t> both = MoveBytes(1, 4, 3, 4, 0, 2, 4);
    std::vector<uint8_t> chat;
    EncodeChat("good luck", chat);
    both.insert(both.end(), chat.begin(), chat.end());
    // Deliver is given 2, as the single write holds two messages. Both are parsed from it: the
    // move is applied and the chat is logged under the sender's colour name.
    Deliver(both, 2);
    EXPECT_EQ(GameState.board[CellIndex(3, 4)], W_PAWN);
    ASSERT_FALSE(FakeLogLines().empty());
    EXPECT_EQ(FakeLogLines().back().text, "<white> good luck\r\n");
}

TEST_F(ReceiveTest, TheLengthFieldIsNotConsulted) {
    GameState.ownSide = BLACK;
    std::vector<uint8_t> move = MoveBytes(1, 4, 3, 4, 0, 2, 4);
    // The length field at offset 1 is set to its largest value on the move and to 0 on the
    // resignation. Both are still read at their own sizes, so the framing comes from the type
    // byte.
    PutU32(move.data(), 1, 0xFFFFFFFFu);
    std::vector<uint8_t> resign = HeaderBytes(MSG_RESIGN);
    PutU32(resign.data(), 1, 0);
    move.insert(move.end(), resign.begin(), resign.end());
    Deliver(move, 2);
    EXPECT_EQ(GameState.board[CellIndex(3, 4)], W_PAWN);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Remote side resigned !", "1-0"}));
}

// ------------------------------------------------------------------ each kind

TEST_F(ReceiveTest, ChatIsLoggedWithThePeersColourNameAndColour) {
    // With own side white the peer is black, so the line is tagged <black> and drawn in the black
    // message colour; the second case is the reverse.
    struct Case {
        uint32_t ownSide;
        const char* line;
        Rgb colour;
    } cases[] = {
        {WHITE, "<black> hello\r\n", Settings.blackMessageColor},
        {BLACK, "<white> hello\r\n", Settings.whiteMessageColor},
    };
    for (const Case& c : cases) {
        GameState.ownSide = c.ownSide;
        std::vector<uint8_t> chat;
        // The text starts at offset 5, after the 5-byte header. "hello" fills bytes 5 to 9 and its
        // NUL is byte 10, so 5 + 6 = 11 is the first byte past the NUL.
        EncodeChat("hello", chat);
        // bytes after the NUL mean nothing
        chat[5 + 6] = 'X';
        Deliver(chat);
        ASSERT_FALSE(FakeLogLines().empty());
        EXPECT_EQ(FakeLogLines().back().text, c.line);
        EXPECT_EQ(FakeLogLines().back().color, c.colour);
    }
}

TEST_F(ReceiveTest, ChatWithoutNulTakesAtMost999CharactersAndKeepsTheLineEnd) {
    std::vector<uint8_t> chat;
    EncodeChat("", chat);
    // The payload from offset 5 is filled with z over its NUL, so no terminator is found.
    memset(chat.data() + 5, 'z', 4000);
    Deliver(chat);
    ASSERT_FALSE(FakeLogLines().empty());
    const std::string line = FakeLogLines().back().text;
    // The line is at most 999 characters, counting the 8-character "<black> " prefix and the
    // closing CRLF, which survives the cut. find_first_not_of from index 8 must stop exactly at
    // the CR, so only z lies between.
    EXPECT_LE(line.size(), 999u);
    EXPECT_EQ(line.rfind("<black> zzz", 0), 0u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(line.find_first_not_of('z', 8), line.size() - 2);
}

TEST_F(ReceiveTest, ResignEndsTheGame) {
    // Own side is white, so the black peer's resignation ends the game with 1-0.
    Deliver(HeaderBytes(MSG_RESIGN));
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Remote side resigned !", "1-0"}));
    EXPECT_EQ(GameState.inGame, 0);
}

// serverColour 1 leaves this PC white; 0 makes it black with the board turned. The blitz and
// 40-move texts show the minutes 5/7, the no-time text shows none, and a giveaway game adds a
// second message.
TEST_F(ReceiveTest, NewGameTakesTheOptionsWithTheOppositeColour) {
    struct Case {
        uint8_t type;
        uint32_t serverColour;
        uint8_t giveaway;
        uint32_t ownSide;
        bool rotated;
        uint8_t blitz, noTime;
        std::vector<std::string> messages;
    } cases[] = {
        {MSG_NEW_GAME_BLITZ, 1, 0, WHITE, false, 1, 0,
         {"Your server has set the options to these :\r\nYour color : white\r\n"
          "MaxMinutes for white/black : 5/7 adding 3 seconds"}},
        {MSG_NEW_GAME_NO_TIME, 0, 1, BLACK, true, 0, 1,
         {"Your server has set the options to these :\r\nYour color : black\r\nNo time for playing.",
          "This is a Give-Away game!"}},
        {MSG_NEW_GAME_40_MOVES, 0, 0, BLACK, true, 0, 0,
         {"Your server has set the options to these :\r\nYour color : black\r\nMaxMinutes for 40 moves : 5/7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        FakeReset();
        // a game in progress
        GameState.inGame = 0;
        GameState.sideToMove = BLACK;
        GameState.whiteMoveCount = 12;
        GameState.blackMoveCount = 11;
        GameState.whiteClock = 77;
        GameState.blackClock = -4;
        GameState.kingMoved = GameState.rookMovedCol0 = GameState.rookMovedCol7 = 1;
        GameState.enPassant = Square{5, 2};
        GameState.lastMove[0] = 3;
        GameState.giveaway = 1 - c.giveaway;
        MoveListInsertRow(0, "1");
        SaveUndoPoint(WHITE);
        StartClockTimer();

        // A board of two kings and a black queen: the new game takes the board it is sent, not the
        // start position.
        std::vector<int32_t> board(BOARD_CELLS, 0);
        board[CellIndex(0, 0)] = W_KING;
        board[CellIndex(7, 7)] = B_KING;
        board[CellIndex(4, 4)] = B_QUEEN;
        Deliver(NewGameBytes(c.type, c.serverColour, board.data(), 5, 7, 3, c.giveaway));

        EXPECT_EQ(GameMessages(), c.messages);
        EXPECT_EQ(GameState.ownSide, c.ownSide);
        EXPECT_EQ(BoardView.rotated, c.rotated);
        EXPECT_EQ(GameState.blitz, c.blitz);
        EXPECT_EQ(GameState.noTime, c.noTime);
        EXPECT_EQ(GameState.giveaway, c.giveaway);
        EXPECT_EQ(GameState.inGame, 1);
        EXPECT_EQ(GameState.whiteMinutes, 5u);
        EXPECT_EQ(GameState.blackMinutes, 7u);
        EXPECT_EQ(GameState.incrementSeconds, 3u);
        EXPECT_EQ(memcmp(GameState.board, board.data(), sizeof GameState.board), 0);
        EXPECT_EQ(GameState.sideToMove, WHITE);
        EXPECT_EQ(GameState.whiteMoveCount, 0u);
        EXPECT_EQ(GameState.blackMoveCount, 0u);
        EXPECT_EQ(GameState.whiteClock, 0);
        EXPECT_EQ(GameState.blackClock, 0);
        EXPECT_EQ(GameState.kingMoved + GameState.rookMovedCol0 + GameState.rookMovedCol7, 0);
        EXPECT_TRUE(IsNoSquare(GameState.enPassant));
        EXPECT_EQ(GameState.lastMove[0], 0);
        EXPECT_EQ(MoveListRowCount(), 0);
        EXPECT_FALSE(LastMoveUndo.valid);
        // One timer runs: the new game's clock replaces the one started above rather than adding
        // to it.
        EXPECT_EQ(RunningTimerCount(), 1);
    }
}

TEST_F(ReceiveTest, ManyNewGamesLeaveExactlyOneClockTimer) {
    // Five new games one by one with alternating colour, then three in one write. Each replaces
    // the clock timer, so one timer remains.
    for (int i = 0; i < 5; ++i) Deliver(NewGameBytes(MSG_NEW_GAME_40_MOVES, i % 2));
    EXPECT_EQ(RunningTimerCount(), 1);
    std::vector<uint8_t> three;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> one = NewGameBytes(MSG_NEW_GAME_BLITZ, 0);
        three.insert(three.end(), one.begin(), one.end());
    }
    Deliver(three, 3);
    EXPECT_EQ(RunningTimerCount(), 1);
}

TEST_F(ReceiveTest, OrdinaryMoveIsAppliedAsSentWithItsText) {
    // a black move on white's PC
    GameState.sideToMove = BLACK;
    // Black's e7-e5 (row 6 to row 4, col 4), with the en passant square e6 (row 5) and clocks 11
    // and 22; the clocks are taken as sent.
    Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4, 11, 22));
    EXPECT_EQ(GameState.board[CellIndex(4, 4)], B_PAWN);
    EXPECT_EQ(GameState.board[CellIndex(6, 4)], 0);
    EXPECT_EQ(GameState.blackMoveCount, 1u);
    EXPECT_EQ(GameState.sideToMove, WHITE);
    EXPECT_EQ(GameState.enPassant.row, 5);
    EXPECT_EQ(GameState.enPassant.col, 4);
    EXPECT_EQ(GameState.whiteClock, 11);
    EXPECT_EQ(GameState.blackClock, 22);
    // lastMove holds the from-row first and the to-column last, here 6 and 4.
    EXPECT_EQ(GameState.lastMove[0], 6);
    EXPECT_EQ(GameState.lastMove[3], 4);
    // moveFrom and moveTo end empty after the peer's move.
    EXPECT_TRUE(IsNoSquare(GameState.moveFrom));
    EXPECT_TRUE(IsNoSquare(GameState.moveTo));
    EXPECT_EQ(MoveRow(0), std::vector<std::string>({"1", "", "e7-e5"}));
    EXPECT_GE(FakeSoundCount(), 1);
    EXPECT_GE(FakeRepaintCount(), 1);
    // the undo point is the position before the move
    EXPECT_TRUE(LastMoveUndo.valid);
    EXPECT_EQ(LastMoveUndo.mover, BLACK);
}

// A move the peer cannot make is ignored: on this side's turn, with a piece
// not the peer's, a promotion of the wrong colour or without a pawn to
// promote, a castling without the peer's king and rook at home.
TEST_F(ReceiveTest, MoveThePeerCannotMakeIsIgnoredWithAMessage) {
    // In the castling cases, "r3k1r1" has the h8 rook on g8 and "1r2k2r" has the a8 rook on b8, so
    // the rook needed is not at home; "r4k1r" has the king on f8.
    struct Case {
        const char* what;
        const char* fen;
        uint32_t toMove;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"on this side's turn", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, MoveBytes(6, 4, 4, 4)},
        {"this side's piece", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", BLACK, MoveBytes(0, 6, 2, 5)},
        {"an empty square", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", BLACK, MoveBytes(4, 4, 3, 4)},
        {"promotion in this side's colour", "4k3/8/8/8/8/8/p7/4K3", BLACK, MoveBytes(1, 0, 0, 0, W_QUEEN)},
        {"promotion without a pawn", "4k3/p7/8/8/8/8/8/4K3", BLACK, MoveBytes(6, 0, 5, 0, B_QUEEN)},
        {"promotion of a pawn leaving the rank", "4k3/8/8/8/8/8/8/p3K3", BLACK, MoveBytes(0, 0, 1, 0, B_QUEEN)},
        {"castling on this side's turn", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, CastleBytes(false)},
        {"castling without the king", "r4k1r/8/8/8/8/8/8/R3K2R", BLACK, CastleBytes(false)},
        {"castling without the rook", "r3k1r1/8/8/8/8/8/8/R3K2R", BLACK, CastleBytes(false)},
        {"long castling without the rook", "1r2k2r/8/8/8/8/8/8/R3K2R", BLACK, CastleBytes(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeReset();
        MoveListClear();
        SetBoardFromFen(c.fen);
        GameState.sideToMove = c.toMove;
        // The state is copied after the setup, so any change made by the ignored message shows in
        // SameGameState.
        const GameStateRecord before = GameState;
        Deliver(c.bytes);
        EXPECT_TRUE(SameGameState(before, GameState));
        EXPECT_EQ(MoveListRowCount(), 0);
        EXPECT_EQ(GameMessages(), std::vector<std::string>({"Ignored an invalid move from the peer."}));
    }
}

// Only that: the peer's rules are not ours. A castling across a square that
// only a pawn attacks, or a piece moving against its geometry, is applied.
TEST_F(ReceiveTest, MoveThePeerCanMakeIsAppliedWithoutOurRules) {
    struct Case {
        const char* fen;
        std::vector<uint8_t> bytes;
        const char* text;
        const char* after;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/6P1/R3K2R", CastleBytes(false), "O-O", "r4rk1/8/8/8/8/8/6P1/R3K2R"},
        {"r3k2r/4P3/8/8/8/8/8/R3K2R", CastleBytes(true), "O-O-O", "2kr3r/4P3/8/8/8/8/8/R3K2R"},
        {"4k1n1/8/8/8/8/8/8/4K3", MoveBytes(7, 6, 3, 6), "Ng8-g4", "4k3/8/8/8/6n1/8/8/4K3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeReset();
        MoveListClear();
        SetBoardFromFen(c.fen);
        // Black moves with blackMoveCount 0, so the text lands in the black cell of row 0.
        GameState.sideToMove = BLACK;
        GameState.blackMoveCount = 0;
        Deliver(c.bytes);
        EXPECT_EQ(MoveListCell(0, 2), c.text);
        EXPECT_EQ(GameState.sideToMove, WHITE);
        // The applied board is copied out first, because SetBoardFromFen then overwrites
        // GameState.board to build the expected one.
        const std::vector<int32_t> now(GameState.board, GameState.board + BOARD_CELLS);
        SetBoardFromFen(c.after);
        EXPECT_EQ(now, std::vector<int32_t>(GameState.board, GameState.board + BOARD_CELLS));
        EXPECT_TRUE(GameMessages().empty());
    }
}

TEST_F(ReceiveTest, EnPassantCaptureAndStraightPawnMove) {
    SetBoardFromFen("4k3/8/8/8/3pP3/8/8/4K3");
    GameState.sideToMove = BLACK;
    GameState.blackMoveCount = 4;
    Deliver(MoveBytes(3, 3, 2, 4));   // d4:e3 en passant
    EXPECT_EQ(GameState.board[CellIndex(2, 4)], B_PAWN);
    // The white pawn on e4 (row 3, col 4), beside the to-square on the from-row, is removed; the
    // text marks the capture with a colon.
    EXPECT_EQ(GameState.board[CellIndex(3, 4)], 0);
    EXPECT_EQ(GameState.board[CellIndex(3, 3)], 0);
    EXPECT_EQ(MoveListCell(0, 2), "d4:e3");

    SetBoardFromFen("4k3/8/8/8/3p4/8/8/4K3");
    GameState.sideToMove = BLACK;
    // A straight step to an empty square removes nothing, and its text goes into the next row.
    Deliver(MoveBytes(3, 3, 2, 3));   // d4-d3
    EXPECT_EQ(GameState.board[CellIndex(2, 3)], B_PAWN);
    EXPECT_EQ(MoveListCell(1, 2), "d4-d3");
}

// A "capture" with nothing beside the to-square inside the board must not
// reach outside it.
TEST_F(ReceiveTest, DiagonalPawnMoveOntoTheEdgeRowTakesNothingOutsideTheBoard) {
    SetBoardFromFen("4k3/8/8/8/8/8/3P4/4K3");
    GameState.ownSide = BLACK;
    GameState.sideToMove = WHITE;
    const GameStateRecord before = GameState;
    Deliver(MoveBytes(1, 3, 0, 2));   // white pawn d2 "to" c1: victim row would be -1
    // The pawn lands on c1 and leaves d2; the loop checks that every other cell is unchanged.
    EXPECT_EQ(GameState.board[CellIndex(0, 2)], W_PAWN);
    EXPECT_EQ(GameState.board[CellIndex(1, 3)], 0);
    for (int i = 0; i < BOARD_CELLS; ++i) {
        if (i == CellIndex(0, 2) || i == CellIndex(1, 3)) continue;
        EXPECT_EQ(GameState.board[i], before.board[i]) << i;
    }

    SetBoardFromFen("4k3/4p3/8/8/8/8/8/4K3");
    GameState.ownSide = WHITE;
    GameState.sideToMove = BLACK;
    Deliver(MoveBytes(6, 4, 7, 5));   // black pawn diagonally onto row 7: victim row would be 8
    // The black pawn lands on f8 (row 7, col 5), and the cell that row 8 would name stays empty.
    EXPECT_EQ(GameState.board[CellIndex(7, 5)], B_PAWN);
    EXPECT_EQ(GameState.board[CellIndex(8, 5)], 0);
}

TEST_F(ReceiveTest, PromotionWritesTheCodeSentAndItsLetter) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {{W_KNIGHT, "b7-b8K"}, {W_BISHOP, "b7-b8B"}, {W_ROOK, "b7-b8R"}, {W_QUEEN, "b7-b8Q"}, {W_KING, "b7-b8"}};
    // Knight is written as K, and the king code is placed on the board with no letter.
    // whiteMoveCount follows row, so each promotion fills the white cell of the next row.
    int row = 0;
    for (const Case& c : cases) {
        SetBoardFromFen("8/1P6/8/7k/8/8/8/K7");
        GameState.ownSide = BLACK;
        GameState.sideToMove = WHITE;
        GameState.whiteMoveCount = static_cast<uint32_t>(row);
        Deliver(MoveBytes(6, 1, 7, 1, c.code));
        EXPECT_EQ(GameState.board[CellIndex(7, 1)], c.code);
        EXPECT_EQ(MoveListCell(row, 1), c.text);
        ++row;
    }
}

TEST_F(ReceiveTest, CheckAndMateMarksForTheSideNowToMove) {
    // black rook to the first rank: check, the white king can step up
    SetBoardFromFen("4k3/8/8/8/8/8/8/r5K1");
    GameState.sideToMove = BLACK;
    // Ra1-b1 goes from row 0 col 0 to col 1. The mark is judged for white, now to move, whose king
    // can step up from g1.
    Deliver(MoveBytes(0, 0, 0, 1));
    EXPECT_EQ(MoveListCell(0, 2), "Ra1-b1+");
    EXPECT_TRUE(GameMessages().empty());

    // back-rank mate: the pawns hold the king in
    SetBoardFromFen("4k3/8/8/8/8/8/5PPP/r5K1");
    GameState.sideToMove = BLACK;
    GameState.blackMoveCount = 1;
    // With pawns on f2, g2 and h2 the same move is mate: the text gets "#", a "Mate!" message
    // appears, and the game stays in progress.
    Deliver(MoveBytes(0, 0, 0, 1));
    EXPECT_EQ(MoveListCell(1, 2), "Ra1-b1#");
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Mate!"}));
    EXPECT_EQ(GameState.inGame, 1);
}

// The check mark is judged with the en passant square the move itself
// created: here only d5:c6 e.p. answers the check, so it is no mate.
TEST_F(ReceiveTest, CheckThatOnlyEnPassantAnswersIsNoMate) {
    // c7-c5 checks the king on b4. The en passant square c6 (row 5, col 2), sent with the move, is
    // what lets d5 take the checking pawn.
    SetBoardFromFen("7k/2p5/pp6/3P4/1K6/7r/1n6/8");
    GameState.sideToMove = BLACK;
    Deliver(MoveBytes(6, 2, 4, 2, 0, 5, 2));
    EXPECT_EQ(MoveListCell(0, 2), "c7-c5+");
    EXPECT_TRUE(GameMessages().empty());

    // the same move without the square to take on is mate
    SetBoardFromFen("7k/2p5/pp6/3P4/1K6/7r/1n6/8");
    GameState.sideToMove = BLACK;
    GameState.blackMoveCount = 1;
    // Sent with no en passant square (-1, -1), nothing answers the check.
    Deliver(MoveBytes(6, 2, 4, 2, 0, -1, -1));
    EXPECT_EQ(MoveListCell(1, 2), "c7-c5#");
}

TEST_F(ReceiveTest, GiveawayEndShowsMateBox) {
    SetBoardFromFen("8/8/8/8/8/8/p7/1R6");
    GameState.giveaway = 1;
    GameState.sideToMove = BLACK;
    Deliver(MoveBytes(1, 0, 0, 1, B_QUEEN));   // a2:b1, the last white piece goes
    // Once white has no piece left in a giveaway game, a "Mate !" box titled Message appears with
    // only OK.
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].text, "Mate !");
    EXPECT_EQ(FakeBoxes()[0].title, "Message");
    EXPECT_EQ(FakeBoxes()[0].buttons, BOX_OK);
    EXPECT_EQ(MoveListCell(0, 2), "a2:b1Q");
}

TEST_F(ReceiveTest, CastlingBothWaysForBothColours) {
    struct Case {
        uint32_t side;
        bool queenSide;
        const char* fen;
        int row, kingCol, rookCol;
        const char* text;
    } cases[] = {
        {WHITE, false, "r3k2r/8/8/8/8/8/8/R3K2R", 0, 6, 5, "O-O"},
        {WHITE, true, "r3k2r/8/8/8/8/8/8/R3K2R", 0, 2, 3, "O-O-O"},
        {BLACK, false, "r3k2r/8/8/8/8/8/8/R3K2R", 7, 6, 5, "O-O"},
        {BLACK, true, "r3k2r/8/8/8/8/8/8/R3K2R", 7, 2, 3, "O-O-O"},
    };
    // Each colour castles each way. The preset en passant square must be cleared, and the clocks 8
    // and 9 are taken from the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeReset();
        SetBoardFromFen(c.fen);
        GameState.ownSide = OtherSide(c.side);
        GameState.sideToMove = c.side;
        GameState.whiteMoveCount = GameState.blackMoveCount = 0;
        GameState.enPassant = Square{5, 3};
        Deliver(CastleBytes(c.queenSide, 8, 9));
        const int32_t king = c.side == WHITE ? W_KING : B_KING;
        const int32_t rook = c.side == WHITE ? W_ROOK : B_ROOK;
        EXPECT_EQ(GameState.board[CellIndex(c.row, c.kingCol)], king);
        EXPECT_EQ(GameState.board[CellIndex(c.row, c.rookCol)], rook);
        EXPECT_EQ(GameState.board[CellIndex(c.row, 4)], 0);
        EXPECT_EQ(GameState.board[CellIndex(c.row, c.queenSide ? 0 : 7)], 0);
        // lastMove records the king's path on its home row, from column 4 to its castled column.
        EXPECT_EQ(GameState.lastMove[0], c.row);
        EXPECT_EQ(GameState.lastMove[1], 4);
        EXPECT_EQ(GameState.lastMove[2], c.row);
        EXPECT_EQ(GameState.lastMove[3], c.kingCol);
        EXPECT_TRUE(IsNoSquare(GameState.enPassant));
        EXPECT_EQ(GameState.whiteClock, 8);
        EXPECT_EQ(GameState.blackClock, 9);
        EXPECT_EQ(GameState.sideToMove, OtherSide(c.side));
        // The text lands in the mover's cell of row 0: column 1 for white, column 2 for black.
        EXPECT_EQ(MoveListCell(0, c.side == WHITE ? 1 : 2), c.text);
        EXPECT_EQ(GameState.kingMoved, 0);   // the flags are the local side's
    }
}

TEST_F(ReceiveTest, AddSecondsOverwritesBothClocks) {
    GameState.whiteClock = 100;
    GameState.blackClock = 50;
    // The clocks are written outright: white goes down from 100 to 60, so the sent values are not
    // added to the old ones.
    AddSecondsMessage m;
    m.whiteClock = 60;
    m.blackClock = 51;
    std::vector<uint8_t> bytes;
    EncodeAddSeconds(m, bytes);
    Deliver(bytes);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Your opponent added seconds to your time."}));
    EXPECT_EQ(GameState.whiteClock, 60);
    EXPECT_EQ(GameState.blackClock, 51);
}

TEST_F(ReceiveTest, DrawOfferIsAskedAndAnswered) {
    struct Case {
        int answer;
        uint8_t accepted;
        uint8_t inGameAfter;
        std::vector<std::string> messages;
    } cases[] = {
        {ANSWER_YES, 1, 0, {"1/2-1/2"}},
        {ANSWER_NO, 0, 1, {}},
    };
    for (const Case& c : cases) {
        FakeReset();
        GameState.inGame = 1;
        // The queued answer is what the fake box returns; the box asks yes or no, with no as the
        // default.
        FakeQueueBoxAnswer(c.answer);
        Deliver(HeaderBytes(MSG_DRAW_OFFER));
        ASSERT_EQ(FakeBoxes().size(), 1u);
        const MessageBoxCall& box = FakeBoxes()[0];
        EXPECT_EQ(box.text, "Remote side offers draw. Accept ? ");
        EXPECT_EQ(box.title, "Message");
        EXPECT_EQ(box.buttons, BOX_YES_NO);
        EXPECT_EQ(box.defaultAnswer, ANSWER_NO);
        // The reply is six bytes: the type, a 4-byte length of 6 counting the whole message, then
        // 1 or 0 for accepted.
        EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_DRAW_ANSWER, 6, 0, 0, 0, c.accepted}));
        // Accepting ends the game with 1/2-1/2; declining keeps it going and prints nothing.
        EXPECT_EQ(GameState.inGame, c.inGameAfter);
        EXPECT_EQ(GameMessages(), c.messages);
    }
}

TEST_F(ReceiveTest, DrawAnswerOnlyOneAccepts) {
    struct Case {
        uint8_t accepted;
        uint8_t inGameAfter;
        std::vector<std::string> messages;
    } cases[] = {
        {1, 0, {"Draw offer accepted !", "1/2-1/2"}},
        {0, 1, {"Draw offer rejected !"}},
        {2, 1, {"Draw offer rejected !"}},
    };
    for (const Case& c : cases) {
        FakeReset();
        GameState.inGame = 1;
        // Only the value 1 accepts; 0 and any other value, here 2, count as a rejection.
        Deliver(AnswerBytes(MSG_DRAW_ANSWER, c.accepted));
        EXPECT_EQ(GameState.inGame, c.inGameAfter);
        EXPECT_EQ(GameMessages(), c.messages);
    }
}

// ------------------------------------------------------------------ loaded game

std::vector<uint8_t> LoadBytes(uint32_t saverColour, uint32_t sideToMove, const std::vector<std::string>& rows,
                               uint32_t declaredBytes = UINT32_MAX) {
    // Builds a load message on the castling position. It loads that FEN into GameState.board to
    // copy it, so each call changes the live board. moveListBytes is 30 per row unless
    // declaredBytes gives a length that differs from the rows.
    LoadGameHeader h;
    SetBoardFromFen("r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R");
    for (int i = 0; i < BOARD_CELLS; ++i) h.board[i] = GameState.board[i];
    h.sideToMove = sideToMove;
    h.saverColour = saverColour;
    h.whiteMinutes = 15;
    h.blackMinutes = 20;
    h.whiteMoveCount = 2;
    h.blackMoveCount = 1;
    h.whiteClock = 33;
    h.blackClock = 44;
    h.kingMoved = 1;
    h.rookMovedCol0 = 0;
    h.rookMovedCol7 = 1;
    h.incrementSeconds = 4;
    h.moveListBytes = static_cast<uint32_t>(rows.size() * 30);
    if (declaredBytes != UINT32_MAX) h.moveListBytes = declaredBytes;
    std::vector<uint8_t> out;
    EncodeLoadGameHeader(h, out);
    for (const std::string& r : rows) {
        // "number|white|black"
        uint8_t row[30] = {};
        size_t a = r.find('|'), b = r.find('|', a + 1);
        const std::string f[3] = {r.substr(0, a), r.substr(a + 1, b - a - 1), r.substr(b + 1)};
        for (int i = 0; i < 3; ++i) memcpy(row + 10 * i, f[i].data(), f[i].size());
        out.insert(out.end(), row, row + 30);
    }
    return out;
}

TEST_F(ReceiveTest, LoadedGameReplacesTheGameInProgress) {
    ClearGameState();
    ResetBoard();
    GameState.inGame = 0;
    GameState.giveaway = 1;
    GameState.blitz = 1;
    MoveListInsertRow(0, "1");
    MoveListSetCell(0, 1, "e2-e4");
    MoveListInsertRow(1, "2");
    MoveListInsertRow(2, "3");
    SaveUndoPoint(WHITE);
    // saverColour 0 and side to move 1: the saver played white, so this PC becomes black, with
    // black to move.
    const std::vector<uint8_t> bytes = LoadBytes(0, 1, {"1|d2-d4|d7-d5", "2|Qd1-d2|Qd8-d7"});
    const std::vector<uint8_t> expectedBoard(bytes.begin() + 5, bytes.begin() + 329);
    Deliver(bytes);
    // The load replaces the three rows, the flags and the undo point, while giveaway and blitz
    // keep their values.
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Your server has loaded an existing game."}));
    EXPECT_EQ(GameState.inGame, 1);
    EXPECT_EQ(GameState.ownSide, BLACK);   // the saver played white
    EXPECT_EQ(GameState.sideToMove, BLACK);
    EXPECT_EQ(GameState.whiteMoveCount, 2u);
    EXPECT_EQ(GameState.whiteClock, 33);
    EXPECT_EQ(GameState.blackClock, 44);
    EXPECT_EQ(GameState.incrementSeconds, 4u);
    EXPECT_EQ(GameState.board[CellIndex(1, 3)], W_QUEEN);
    EXPECT_EQ(GameState.giveaway, 1);   // not part of a loaded game
    EXPECT_EQ(GameState.blitz, 1);
    ASSERT_EQ(MoveListRowCount(), 2);
    EXPECT_EQ(MoveRow(0), std::vector<std::string>({"1", "d2-d4", "d7-d5"}));
    EXPECT_EQ(MoveRow(1), std::vector<std::string>({"2", "Qd1-d2", "Qd8-d7"}));
    EXPECT_FALSE(LastMoveUndo.valid);
}

TEST_F(ReceiveTest, LoadedGameWithAnEmptyMoveListAndTheNextMessageRightAfterIt) {
    // No rows, with a resignation right behind: the empty list takes no bytes, so the next message
    // is read from the right place.
    std::vector<uint8_t> bytes = LoadBytes(1, 0, {});
    const std::vector<uint8_t> resign = HeaderBytes(MSG_RESIGN);
    bytes.insert(bytes.end(), resign.begin(), resign.end());
    Deliver(bytes, 2);
    EXPECT_EQ(GameState.ownSide, WHITE);
    EXPECT_EQ(MoveListRowCount(), 0);
    EXPECT_EQ(GameMessages(),
              std::vector<std::string>({"Your server has loaded an existing game.", "Remote side resigned !", "1-0"}));
}

TEST_F(ReceiveTest, LoadedGameWithAPartRowTakesTheWholeRowsAndStaysInStep) {
    // 45 bytes are declared: one whole 30-byte row and 15 more, supplied as x. Only the whole row
    // goes into the list, and all 45 bytes are consumed, so the resignation after them is still
    // read.
    std::vector<uint8_t> bytes = LoadBytes(1, 0, {"1|e2-e4|e7-e5"}, 45);
    bytes.insert(bytes.end(), 15, 'x');
    const std::vector<uint8_t> resign = HeaderBytes(MSG_RESIGN);
    bytes.insert(bytes.end(), resign.begin(), resign.end());
    Deliver(bytes, 2);
    EXPECT_EQ(MoveListRowCount(), 1);
    EXPECT_EQ(GameMessages().back(), "1-0");
}

// ------------------------------------------------------------------ hostile values

TEST_F(ReceiveTest, MovesWithOutOfRangeValuesAreIgnoredWithAMessage) {
    // Rows and columns outside 0 to 7, promotion values the receiver refuses, and en passant
    // squares with only one coordinate at -1 or one off the board. Each is ignored with one
    // message.
    const std::vector<std::vector<uint8_t>> hostile = {
        MoveBytes(8, 0, 3, 0),         MoveBytes(-1, 4, 3, 4),     MoveBytes(1, 4, 3, 8),
        MoveBytes(1, 4, 1000000, 4),   MoveBytes(1, 9, 3, 4),      MoveBytes(1, 4, 3, -2147483647 - 1),
        MoveBytes(1, 4, 3, 4, 14),     MoveBytes(1, 4, 3, 4, -1),  MoveBytes(1, 4, 3, 4, 1),
        MoveBytes(1, 4, 3, 4, 7),      MoveBytes(1, 4, 3, 4, 8),   MoveBytes(1, 4, 3, 4, 0, 8, 4),
        MoveBytes(1, 4, 3, 4, 0, 2, -1), MoveBytes(1, 4, 3, 4, 0, -1, 4),
    };
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(i);
        FakeReset();
        MoveListClear();
        const GameStateRecord before = GameState;
        Deliver(hostile[i]);
        EXPECT_TRUE(SameGameState(before, GameState));
        EXPECT_EQ(MoveListRowCount(), 0);
        EXPECT_EQ(GameMessages(), std::vector<std::string>({"Ignored an invalid move from the peer."}));
    }
    // the connection is still followed
    FakeReset();
    GameState.ownSide = BLACK;
    Deliver(MoveBytes(1, 4, 3, 4, 0, 2, 4));
    EXPECT_EQ(GameState.board[CellIndex(3, 4)], W_PAWN);
}

TEST_F(ReceiveTest, NewGameWithOutOfRangeValuesIsIgnored) {
    // The start board with one change per case: colour 2 and the largest value, piece codes 14 and
    // -1 at e5, and 1000 at index 80.
    std::vector<int32_t> board = StartBoard();
    std::vector<std::vector<uint8_t>> hostile;
    hostile.push_back(NewGameBytes(MSG_NEW_GAME_NO_TIME, 2));
    hostile.push_back(NewGameBytes(MSG_NEW_GAME_NO_TIME, 0xFFFFFFFFu));
    board[CellIndex(4, 4)] = 14;
    hostile.push_back(NewGameBytes(MSG_NEW_GAME_BLITZ, 0, board.data()));
    board[CellIndex(4, 4)] = -1;
    hostile.push_back(NewGameBytes(MSG_NEW_GAME_40_MOVES, 0, board.data()));
    board[CellIndex(4, 4)] = 0;
    board[80] = 1000;
    hostile.push_back(NewGameBytes(MSG_NEW_GAME_40_MOVES, 0, board.data()));
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(i);
        FakeReset();
        const GameStateRecord before = GameState;
        Deliver(hostile[i]);
        EXPECT_TRUE(SameGameState(before, GameState));
        EXPECT_EQ(GameMessages(), std::vector<std::string>({"Ignored an invalid new game from the peer."}));
        // No timer runs, because the ignored new game starts no clock.
        EXPECT_EQ(RunningTimerCount(), 0);
    }
}

TEST_F(ReceiveTest, LoadedGameWithOutOfRangeValuesIsIgnoredAndTheStreamFollowed) {
    std::vector<std::vector<uint8_t>> hostile;
    // Saver colour 2, side to move 5, piece 99 on d4 (byte 5 plus four per cell), then offsets 345
    // and 349 set one above MAX_MOVE_COUNT and to the largest value.
    std::vector<uint8_t> b = LoadBytes(2, 0, {"1|e2-e4|"});
    hostile.push_back(b);   // saver colour
    b = LoadBytes(1, 5, {"1|e2-e4|"});
    hostile.push_back(b);   // side to move
    b = LoadBytes(1, 0, {"1|e2-e4|"});
    PutI32(b.data(), 5 + 4 * CellIndex(3, 3), 99);
    hostile.push_back(b);   // piece code
    for (size_t offset : {345u, 349u})
        for (uint32_t count : {MAX_MOVE_COUNT + 1, 0xFFFFFFFFu}) {
            b = LoadBytes(1, 0, {"1|e2-e4|"});
            PutU32(b.data(), offset, count);
            hostile.push_back(b);   // move counts
        }
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(i);
        FakeReset();
        MoveListClear();
        const GameStateRecord before = GameState;
        std::vector<uint8_t> bytes = hostile[i];
        // A resignation follows each case, to show that the ignored game was skipped whole and the
        // stream stays in step.
        const std::vector<uint8_t> resign = HeaderBytes(MSG_RESIGN);
        bytes.insert(bytes.end(), resign.begin(), resign.end());
        Deliver(bytes, 2);
        GameStateRecord after = GameState;
        // The resignation clears inGame, so that one field is taken from before for the
        // comparison, and it is set back after.
        after.inGame = before.inGame;   // the resignation
        EXPECT_TRUE(SameGameState(before, after));
        EXPECT_EQ(MoveListRowCount(), 0);
        EXPECT_EQ(GameMessages(),
                  std::vector<std::string>({"Ignored an invalid game from the peer.", "Remote side resigned !", "1-0"}));
        GameState.inGame = 1;
    }
}

// A count at its bound stays there: the move still reaches its row of the
// list instead of wrapping to 0 and vanishing from it.
TEST_F(ReceiveTest, MoveCountsStopAtTheirBound) {
    ResetBoard();
    GameState.inGame = 1;
    // The counts are at and one below MAX_MOVE_COUNT. White's move keeps its count at the bound
    // and still gets a row.
    GameState.whiteMoveCount = MAX_MOVE_COUNT;
    GameState.blackMoveCount = MAX_MOVE_COUNT - 1;
    // Each move comes from the side to move, as the peer's own.
    GameState.ownSide = BLACK;
    Deliver(MoveBytes(1, 4, 3, 4, 0, 2, 4));
    EXPECT_EQ(GameState.whiteMoveCount, MAX_MOVE_COUNT);
    ASSERT_EQ(MoveListRowCount(), 1);
    EXPECT_EQ(MoveRow(0), std::vector<std::string>({"1", "e2-e4", ""}));
    // Own side is now white, so black's move is the peer's; black's count reaches the bound and
    // stays there.
    GameState.ownSide = WHITE;
    Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4));
    EXPECT_EQ(GameState.blackMoveCount, MAX_MOVE_COUNT);
    EXPECT_EQ(MoveRow(1), std::vector<std::string>({"2", "", "e7-e5"}));

    SetBoardFromFen("r3k2r/8/8/8/8/8/8/R3K2R");
    GameState.sideToMove = WHITE;
    GameState.ownSide = BLACK;
    // Castling also leaves a count at its bound and still writes its row.
    Deliver(CastleBytes(false));
    EXPECT_EQ(GameState.whiteMoveCount, MAX_MOVE_COUNT);
    EXPECT_EQ(MoveRow(2), std::vector<std::string>({"3", "O-O", ""}));
}

// Fields without a range of their own: any queenSide other than 0 is the
// long castling, and extreme clock values are taken and tick without wrapping.
TEST_F(ReceiveTest, CastlingFlagAndClocksTakeAnyValue) {
    struct Case {
        uint32_t queenSide;
        int32_t whiteClock, blackClock;
        const char* text;
        int kingCol;
    } cases[] = {
        {2, INT32_MIN, INT32_MAX, "O-O-O", 2},
        {0xFFFFFFFFu, -1, 0, "O-O-O", 2},
        {0, INT32_MAX, INT32_MIN, "O-O", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeReset();
        MoveListClear();
        SetBoardFromFen("r3k2r/8/8/8/8/8/8/R3K2R");
        GameState.sideToMove = BLACK;
        // A timed blitz game with the largest minutes for both sides, so a clock tick runs.
        GameState.noTime = 0;
        GameState.blitz = 1;
        GameState.whiteMinutes = GameState.blackMinutes = 0xFFFFFFFFu;
        std::vector<uint8_t> bytes = CastleBytes(false, c.whiteClock, c.blackClock);
        // Offset 5, the first payload word, is overwritten with the queenSide value; 2 and the
        // largest value both give the long castling.
        PutU32(bytes.data(), 5, c.queenSide);
        Deliver(bytes);
        EXPECT_EQ(MoveListCell(0, 2), c.text);
        EXPECT_EQ(GameState.board[CellIndex(7, c.kingCol)], B_KING);
        EXPECT_EQ(GameState.whiteClock, c.whiteClock);
        EXPECT_EQ(GameState.blackClock, c.blackClock);
        StartClockTimer();
        FakeFireTimer(clockTimerId);   // white to move now
        // One tick adds a second to white's clock, stopping at INT32_MAX instead of wrapping, and
        // no box appears.
        EXPECT_EQ(GameState.whiteClock, c.whiteClock == INT32_MAX ? INT32_MAX : c.whiteClock + 1);
        EXPECT_TRUE(FakeBoxes().empty());
        StopClockTimer();
    }
    // Puts back the untimed setup the fixture starts with.
    GameState.noTime = 1;
    GameState.blitz = 0;
}

// A block too large to skip cannot be followed: the connection counts as broken.
TEST_F(ReceiveTest, HugeMoveListEndsTheConnection) {
    // The declared move list is 30 bytes past MAX_MOVE_LIST_BYTES and no rows follow. The thread
    // ends the connection without waiting for them, and the game stops with nothing else changed.
    std::vector<uint8_t> bytes = LoadBytes(1, 0, {}, MAX_MOVE_LIST_BYTES + 30);
    const GameStateRecord before = GameState;
    ASSERT_TRUE(PeerWrite(link.peer, bytes));
    ASSERT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Connection is terminated !"}));
    EXPECT_EQ(Connection.connected, 0);
    GameStateRecord after = GameState;
    after.inGame = before.inGame;
    EXPECT_TRUE(SameGameState(before, after));
    EXPECT_EQ(GameState.inGame, 0);
}

TEST_F(ReceiveTest, LoadedGameCutShortClosesTheProgram) {
    const bool& closed = OpenWindowRecordingClose();
    std::vector<uint8_t> bytes = LoadBytes(1, 0, {"1|e2-e4|e7-e5", "2|d2-d4|"});
    // The message is ten bytes short of its declared list, then the stream ends. As with a cut
    // move, the window is asked to close, and the one complete row is not kept.
    bytes.resize(bytes.size() - 10);
    ASSERT_TRUE(PeerWrite(link.peer, bytes));
    shutdown(link.peer, SHUT_WR);
    ASSERT_TRUE(JoinReceiveThreadForTests(5000, [] { FakePumpUi(10); }));
    FakePumpUi(50);
    EXPECT_TRUE(closed);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Connection is terminated !"}));
    EXPECT_EQ(MoveListRowCount(), 0);
}

}  // namespace
