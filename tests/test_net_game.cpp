// Whole games against a scripted peer over loopback TCP: the local side plays
// through the rules and the real send path, the peer's moves come through the
// receive thread. Also the take-back in every interleaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "net/chat.h"
#include "net/connection.h"
#include "net/local_move.h"
#include "net/new_game.h"
#include "net/requests.h"
#include "net/saved_game.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "rules/rules.h"
#include "support/net_fixture.h"
#include "support/test_support.h"

namespace {

std::vector<int32_t> BoardOf(const std::string& fen) {
    const GameStateRecord saved = GameState;
    SetBoardFromFen(fen);
    std::vector<int32_t> b(GameState.board, GameState.board + BOARD_CELLS);
    GameState = saved;
    return b;
}

std::vector<int32_t> CurrentBoard() { return std::vector<int32_t>(GameState.board, GameState.board + BOARD_CELLS); }

// This PC is the client; the scripted peer is the server.
class NetGameTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        StartReceiving();
    }

    // The server starts a game in which this PC plays `own`.
    void StartGame(uint32_t own, uint8_t type = MSG_NEW_GAME_NO_TIME, const std::string& fen = "") {
        const std::vector<int32_t> board = fen.empty() ? StartBoard() : BoardOf(fen);
        Deliver(NewGameBytes(type, own == WHITE ? 1 : 0, board.data(), 10, 10, 2));
        ASSERT_EQ(GameState.ownSide, own);
        FakeReset();   // keep the game's log out of the checks below
    }

    // A local move through the rules; returns what went to the peer.
    std::vector<uint8_t> Play(int fr, int fc, int tr, int tc) {
        GameState.moveFrom = Square{fr, fc};
        GameState.moveTo = Square{tr, tc};
        EXPECT_TRUE(PlayUserMove()) << "local move refused";
        return NextSent();
    }

    std::vector<std::string> Row(int r) { return {MoveListCell(r, 0), MoveListCell(r, 1), MoveListCell(r, 2)}; }

    std::vector<std::vector<std::string>> MoveList() {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < MoveListRowCount(); ++r) rows.push_back(Row(r));
        return rows;
    }
};

// Everything a take-back must put back, compared field by field.
struct Snapshot {
    std::vector<int32_t> board;
    uint32_t sideToMove, whiteMoveCount, blackMoveCount;
    uint8_t kingMoved, rookMovedCol0, rookMovedCol7;
    int32_t epRow, epCol;
    std::vector<int32_t> lastMove;
    int32_t whiteClock, blackClock;
    std::vector<std::vector<std::string>> moveList;

    static Snapshot Take() {
        Snapshot s;
        s.board = CurrentBoard();
        s.sideToMove = GameState.sideToMove;
        s.whiteMoveCount = GameState.whiteMoveCount;
        s.blackMoveCount = GameState.blackMoveCount;
        s.kingMoved = GameState.kingMoved;
        s.rookMovedCol0 = GameState.rookMovedCol0;
        s.rookMovedCol7 = GameState.rookMovedCol7;
        s.epRow = GameState.enPassant.row;
        s.epCol = GameState.enPassant.col;
        s.lastMove.assign(GameState.lastMove, GameState.lastMove + 4);
        s.whiteClock = GameState.whiteClock;
        s.blackClock = GameState.blackClock;
        for (int r = 0; r < MoveListRowCount(); ++r)
            s.moveList.push_back({MoveListCell(r, 0), MoveListCell(r, 1), MoveListCell(r, 2)});
        return s;
    }
};

void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.board, b.board);
    EXPECT_EQ(a.sideToMove, b.sideToMove);
    EXPECT_EQ(a.whiteMoveCount, b.whiteMoveCount);
    EXPECT_EQ(a.blackMoveCount, b.blackMoveCount);
    EXPECT_EQ(a.kingMoved, b.kingMoved);
    EXPECT_EQ(a.rookMovedCol0, b.rookMovedCol0);
    EXPECT_EQ(a.rookMovedCol7, b.rookMovedCol7);
    EXPECT_EQ(a.epRow, b.epRow);
    EXPECT_EQ(a.epCol, b.epCol);
    EXPECT_EQ(a.lastMove, b.lastMove);
    EXPECT_EQ(a.whiteClock, b.whiteClock);
    EXPECT_EQ(a.blackClock, b.blackClock);
    EXPECT_EQ(a.moveList, b.moveList);
}

// ------------------------------------------------------------------ a whole game

// Both castlings, en passant both ways, promotions on both sides, a check
// from the peer, a mate by this side and the peer's resignation.
TEST_F(NetGameTest, WholeGameAgainstThePeer) {
    StartGame(WHITE, MSG_NEW_GAME_NO_TIME, "r3k3/1p1p3P/8/4P3/1p6/8/2P5/4K2R");

    // 1. O-O  O-O-O
    std::vector<uint8_t> sent = Play(0, 4, 0, 6);
    EXPECT_EQ(sent, std::vector<uint8_t>({MSG_CASTLE, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Deliver(CastleBytes(true));

    // 2. c2-c4 typed in the chat line: the passed-over square travels   b4:c3 e.p.
    SetChatLineText("c2-c4");
    SendChatLine();
    char line[16] = "x";
    GetChatLineText(line, sizeof line);
    EXPECT_STREQ(line, "");
    sent = NextSent();
    ASSERT_EQ(sent.size(), MOVE_SIZE);
    EXPECT_EQ(sent[0], MSG_MOVE);
    const MoveMessage c4 = DecodeMove(sent.data());
    EXPECT_EQ(c4.fromRow, 1);
    EXPECT_EQ(c4.toRow, 3);
    EXPECT_EQ(c4.enPassantRow, 2);
    EXPECT_EQ(c4.enPassantCol, 2);
    Deliver(MoveBytes(3, 1, 2, 2));
    EXPECT_EQ(GameState.board[CellIndex(3, 2)], 0) << "the c4 pawn was taken en passant";

    // 3. h7-h8 (the dialog is closed: a queen)   d7-d5
    sent = Play(6, 7, 7, 7);
    EXPECT_EQ(DecodeMove(sent.data()).promotion, W_QUEEN);
    EXPECT_EQ(DecodeMove(sent.data()).enPassantRow, -1);
    Deliver(MoveBytes(6, 3, 4, 3, 0, 5, 3));

    // 4. e5:d6 e.p.   c3-c2
    sent = Play(4, 4, 5, 3);
    EXPECT_EQ(GameState.board[CellIndex(4, 3)], 0);
    Deliver(MoveBytes(2, 2, 1, 2));

    // 5. Rf1-f7   c2-c1Q+
    Play(0, 5, 6, 5);
    Deliver(MoveBytes(1, 2, 0, 2, B_QUEEN));
    EXPECT_EQ(GameState.board[CellIndex(0, 2)], B_QUEEN);

    // 6. Kg1-h2   Qc1-a3
    Play(0, 6, 1, 7);
    Deliver(MoveBytes(0, 2, 2, 0));

    // 7. Rf7-f8   Qa3-a4
    Play(6, 5, 7, 5);
    Deliver(MoveBytes(2, 0, 3, 0));

    // 8. Rf8:d8#, then the peer resigns
    sent = Play(7, 5, 7, 3);
    const MoveMessage mate = DecodeMove(sent.data());
    EXPECT_EQ(mate.fromCol, 5);
    EXPECT_EQ(mate.toCol, 3);
    EXPECT_EQ(GameState.inGame, 1) << "a mate does not end the game";
    Deliver(HeaderBytes(MSG_RESIGN));

    const std::vector<std::vector<std::string>> expected = {
        {"1", "O-O", "O-O-O"},       {"2", "c2-c4", "b4:c3"},      {"3", "h7-h8Q", "d7-d5"},
        {"4", "e5:d6", "c3-c2"},     {"5", "Rf1-f7", "c2-c1Q+"},   {"6", "Kg1-h2", "Qc1-a3"},
        {"7", "Rf7-f8", "Qa3-a4"},   {"8", "Rf8:d8#", ""},
    };
    EXPECT_EQ(MoveList(), expected);
    EXPECT_EQ(CurrentBoard(), BoardOf("2kR3Q/1p6/3P4/8/q7/8/7K/8"));
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Mate!", "Remote side resigned !", "1-0"}));
    EXPECT_EQ(GameState.inGame, 0);
    EXPECT_EQ(GameState.whiteMoveCount, 8u);
    EXPECT_EQ(GameState.blackMoveCount, 7u);
}

// The same kind of game with this PC black: the peer's castling short and
// this side's castling long, and this side resigns.
TEST_F(NetGameTest, WholeGameAsBlackEndingInOwnResignation) {
    StartGame(BLACK, MSG_NEW_GAME_40_MOVES, "r3k3/8/8/8/8/8/8/4K2R");
    EXPECT_TRUE(BoardView.rotated);
    Deliver(CastleBytes(false, 3, 0));
    EXPECT_EQ(GameState.board[CellIndex(0, 6)], W_KING);
    EXPECT_EQ(GameState.board[CellIndex(0, 5)], W_ROOK);
    const std::vector<uint8_t> sent = Play(7, 4, 7, 2);
    EXPECT_EQ(sent[0], MSG_CASTLE);
    EXPECT_EQ(GetU32(sent.data(), 5), 1u);
    EXPECT_EQ(GetI32(sent.data(), 9), 3);
    EXPECT_EQ(MoveList(), std::vector<std::vector<std::string>>({{"1", "O-O", "O-O-O"}}));

    FakeQueueBoxAnswer(ANSWER_YES);
    ResignGame();
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_RESIGN, 5, 0, 0, 0}));
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"0-1"}));
    EXPECT_EQ(GameState.inGame, 0);
}

// ------------------------------------------------------------------ both PCs apply a move alike

// The mover plays a move; then the same position is set up with the roles
// swapped and the bytes it sent are received. Both boards and both move
// texts must be the same.
struct MirroredMove {
    const char* fen;
    uint32_t mover;
    Square from, to;
};

class MirroredMoveTest : public NetGameTest {
protected:
    static void SetUpPosition(const char* fen, uint32_t own, uint32_t toMove) {
        SetBoardFromFen(fen);
        GameState.inGame = 1;
        GameState.ownSide = own;
        GameState.sideToMove = toMove;
        GameState.whiteMoveCount = GameState.blackMoveCount = 0;
        GameState.enPassant = NO_SQUARE;
        MoveListClear();
    }

    void ExpectBothAgree(const MirroredMove& m, const char* expectedText) {
        SCOPED_TRACE(m.fen);
        const int column = m.mover == WHITE ? 1 : 2;
        SetUpPosition(m.fen, m.mover, m.mover);
        const std::vector<uint8_t> sent = Play(m.from.row, m.from.col, m.to.row, m.to.col);
        const std::vector<int32_t> moverBoard = CurrentBoard();
        const std::string moverText = MoveListCell(0, column);
        EXPECT_EQ(moverText, expectedText);

        SetUpPosition(m.fen, OtherSide(m.mover), m.mover);
        Deliver(sent);
        EXPECT_EQ(CurrentBoard(), moverBoard) << "receiver " << BoardFenOf(CurrentBoard()) << " mover "
                                              << BoardFenOf(moverBoard);
        EXPECT_EQ(MoveListCell(0, column), moverText);
        EXPECT_EQ(GameState.sideToMove, OtherSide(m.mover));
    }

    static std::string BoardFenOf(const std::vector<int32_t>& board) {
        static const char letters[] = "?PNBRQK?pnbrqk";
        std::string out;
        for (int r = 7; r >= 0; --r) {
            for (int c = 0; c < 8; ++c) {
                const int32_t code = board[CellIndex(r, c)];
                out += code == 0 ? '.' : (code > 0 && code < 14 ? letters[code] : '!');
            }
            if (r) out += '/';
        }
        return out;
    }
};

// The promotion search covers the whole far rank, whichever piece moved:
// the receiver must promote the pawn the mover promoted, not the piece on
// the to-square.
TEST_F(MirroredMoveTest, PromotionOfAPawnAlreadyOnTheFarRankChangesTheSameSquare) {
    struct Case {
        MirroredMove move;
        const char* text;
    } cases[] = {
        // a pawn set up on a8; the king moves, and the new queen on a8 checks
        {{"P6k/8/8/8/8/8/8/4K3", WHITE, Square{0, 4}, Square{1, 4}}, "Ke1-e2Q+"},
        // the moving pawn reaches the rank where another pawn stands in a lower column
        {{"P7/1P5k/8/8/8/8/8/4K3", WHITE, Square{6, 1}, Square{7, 1}}, "b7-b8Q"},
        {{"4k3/8/8/8/8/8/4p3/2p4K", BLACK, Square{1, 4}, Square{0, 4}}, "e2-e1Q"},
        // the usual promotion still lands on the to-square
        {{"7k/1P6/8/8/8/8/8/4K3", WHITE, Square{6, 1}, Square{7, 1}}, "b7-b8Q+"},
    };
    for (const Case& c : cases) ExpectBothAgree(c.move, c.text);
}

// ------------------------------------------------------------------ a received load

// The file's castling flags are the saver's, and the server plays the saver's
// colour; the client's own flags come from where its king and rooks stand.
TEST_F(NetGameTest, CastlingRightsAfterAReceivedLoadComeFromTheClientsOwnPieces) {
    struct Case {
        const char* fen;
        uint32_t saverColour;
        uint8_t fileFlags;   // kingMoved, rookMovedCol0, rookMovedCol7 as bits 0, 1, 2
        uint8_t ownFlags;
    } cases[] = {
        // the server's king and rooks have moved, the client's stand at home
        {"r3k2r/8/8/8/8/8/8/R5K1", WHITE, 7, 0},
        {"1r3rk1/8/8/8/8/8/8/R3K2R", BLACK, 7, 0},
        // the server's stand at home, the client's king has left its square
        {"r4k1r/8/8/8/8/8/8/R3K2R", WHITE, 0, 1},
        // one rook off its corner, the other gone
        {"4k1r1/8/8/8/8/8/8/R3K2R", WHITE, 0, 6},
        {"r3k3/8/8/8/8/8/8/R3K2R", WHITE, 0, 4},
        {"r3k2r/8/8/8/8/8/8/4K1R1", BLACK, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        LoadGameHeader h;
        const std::vector<int32_t> board = BoardOf(c.fen);
        std::copy(board.begin(), board.end(), h.board);
        h.saverColour = c.saverColour;
        h.sideToMove = OtherSide(c.saverColour);
        h.kingMoved = c.fileFlags & 1;
        h.rookMovedCol0 = (c.fileFlags >> 1) & 1;
        h.rookMovedCol7 = (c.fileFlags >> 2) & 1;
        std::vector<uint8_t> load;
        EncodeLoadGameHeader(h, load);
        Deliver(load);
        ASSERT_EQ(GameState.ownSide, OtherSide(c.saverColour));
        EXPECT_EQ(GameState.kingMoved, c.ownFlags & 1);
        EXPECT_EQ(GameState.rookMovedCol0, (c.ownFlags >> 1) & 1);
        EXPECT_EQ(GameState.rookMovedCol7, (c.ownFlags >> 2) & 1);
    }

    // and the client may castle as its pieces allow
    Deliver([] {
        LoadGameHeader h;
        const std::vector<int32_t> board = BoardOf("r3k2r/8/8/8/8/8/8/R5K1");
        std::copy(board.begin(), board.end(), h.board);
        h.saverColour = WHITE;
        h.sideToMove = BLACK;
        h.kingMoved = h.rookMovedCol0 = h.rookMovedCol7 = 1;
        std::vector<uint8_t> load;
        EncodeLoadGameHeader(h, load);
        return load;
    }());
    EXPECT_EQ(Play(7, 4, 7, 6)[0], MSG_CASTLE);
    EXPECT_TRUE(FakeBoxes().empty());
}

// ------------------------------------------------------------------ what the window shows

// The board as the last paint drew it: the operations after its frame.
std::vector<std::string> LastPaint() {
    const std::vector<std::string>& ops = FakePaintOps();
    size_t start = ops.size();
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].rfind("frame", 0) == 0) start = i;
    return std::vector<std::string>(ops.begin() + static_cast<long>(std::min(start, ops.size())), ops.end());
}

bool DrawsMarker(const std::vector<std::string>& paint) {
    for (const std::string& op : paint)
        if (op.rfind("ellipse", 0) == 0 || op.rfind("line", 0) == 0) return true;
    return false;
}

// A new game, a load and entering edit mode start from a position no move
// led to: the board is painted at once, without the old game's marker.
TEST_F(NetGameTest, NoLastMoveMarkerAfterANewGameALoadOrEditMode) {
    ASSERT_TRUE(OpenMainWindow());
    const std::string path = "marker.chess";
    auto loadBytes = [] {
        LoadGameHeader h;
        const std::vector<int32_t> start = StartBoard();
        std::copy(start.begin(), start.end(), h.board);
        std::vector<uint8_t> load;
        EncodeLoadGameHeader(h, load);
        return load;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"client: new game", [this] { Deliver(NewGameBytes(MSG_NEW_GAME_NO_TIME, 0)); }},
        {"client: loaded game", [&] { Deliver(loadBytes()); }},
        {"server: new game",
         [this] {
             Connection.role = ROLE_SERVER;
             receiveThreadStarted = true;
             SetDialogHook([](const DialogTemplate&, DialogContext* dlg) { DialogSend(dlg, DLG_COMMAND, 1); });
             StartNewGame();
             SetDialogHook({});
             NextSent();
         }},
        {"server: loaded game",
         [&] {
             FakeQueueFileName(true, path);
             SaveGame();
             FakeQueueFileName(true, path);
             LoadGame();
             NextSent();
         }},
        {"edit mode",
         [] {
             GameState.inGame = 0;
             MainWindowCommand(221);
         }},
    };
    for (const auto& [what, act] : cases) {
        SCOPED_TRACE(what);
        SetLastMove(1, 4, 3, 4);
        GameState.sideToMove = BLACK;
        RepaintMainWindow();
        ASSERT_TRUE(DrawsMarker(LastPaint()));
        FakeClearPaintOps();
        act();
        const std::vector<std::string> paint = LastPaint();
        EXPECT_FALSE(paint.empty()) << "not painted at once";
        EXPECT_FALSE(DrawsMarker(paint));
    }
    EditMode = false;
    std::remove(path.c_str());
}

// The capture that leaves a side without pieces in Giveaway: the box opens
// over the final position, on the mover's PC and on the receiver's.
TEST_F(NetGameTest, GiveawayEndBoxOpensOverTheFinalPosition) {
    ASSERT_TRUE(OpenMainWindow());
    std::vector<std::string> paintUnderBox;
    SetMessageBoxHook([&paintUnderBox](const MessageBoxCall& call) {
        if (call.text == "Mate !") paintUnderBox = LastPaint();
        return ANSWER_OK;
    });
    struct Case {
        const char* what;
        const char* fen;
        uint32_t toMove;
        std::function<void()> move;
        const char* glyph;   // the one piece left on the board
    } cases[] = {
        {"mover", "8/8/8/8/8/8/1p6/1R6", WHITE, [this] { Play(0, 1, 1, 1); }, "glyph d"},   // Rb1:b2
        {"receiver", "8/8/8/8/8/8/p7/1R6", BLACK, [this] { Deliver(MoveBytes(1, 0, 0, 1, B_QUEEN)); }, "glyph e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBoardFromFen(c.fen);
        GameState.inGame = 1;
        GameState.giveaway = 1;
        GameState.ownSide = WHITE;
        GameState.sideToMove = c.toMove;
        paintUnderBox.clear();
        FakeClearPaintOps();
        const size_t boxes = FakeBoxes().size();
        c.move();
        ASSERT_EQ(FakeBoxes().size(), boxes + 1);
        std::vector<std::string> glyphs;
        for (const std::string& op : paintUnderBox)
            if (op.rfind("glyph", 0) == 0) glyphs.push_back(op.substr(0, 7));
        EXPECT_EQ(glyphs, std::vector<std::string>({c.glyph})) << "the board under the box is not the final one";
    }
    SetMessageBoxHook({});
}

// Every kind this side sends leaves through the socket whole and in order,
// the way the peer frames it: chat, draw offer, seconds, take-back request,
// a saved game with its move list, resignation.
TEST_F(NetGameTest, EveryKindThisSideSendsArrivesWholeOverTheSocket) {
    StartGame(WHITE, MSG_NEW_GAME_40_MOVES);
    Connection.role = ROLE_SERVER;
    Play(1, 4, 3, 4);   // 1. e2-e4, so that a take-back may be asked
    GameState.blackClock = 25;

    SetChatLineText("good game");
    SendChatLine();
    FakeQueueBoxAnswer(ANSWER_YES);
    OfferDraw();
    AddSecondsToOpponent(302);
    FakeQueueBoxAnswer(ANSWER_YES);
    RequestTakeBack();
    const std::string path = "sent.chess";
    FakeQueueFileName(true, path);
    SaveGame();
    FakeQueueFileName(true, path);
    LoadGame();
    FakeQueueBoxAnswer(ANSWER_YES);
    ResignGame();

    std::vector<uint8_t> m = NextSent();
    ASSERT_EQ(m.size(), CHAT_SIZE);
    EXPECT_EQ(GetU32(m.data(), 1), CHAT_SIZE);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.data() + 5), "good game");
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_DRAW_OFFER, 5, 0, 0, 0}));
    m = NextSent();
    ASSERT_EQ(m.size(), ADD_SECONDS_SIZE);
    EXPECT_EQ(m[0], MSG_ADD_SECONDS);
    EXPECT_EQ(DecodeAddSeconds(m.data()).whiteClock, 0);
    EXPECT_EQ(DecodeAddSeconds(m.data()).blackClock, 5);
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_REQUEST, 5, 0, 0, 0}));
    m = NextSent();
    ASSERT_EQ(m.size(), LOAD_GAME_SIZE + 30);
    EXPECT_EQ(m[0], MSG_LOAD_GAME);
    EXPECT_EQ(GetU32(m.data(), 368), 30u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 382)), "e2-e4");
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_RESIGN, 5, 0, 0, 0}));
    EXPECT_TRUE(PeerNothingArrives(link.peer, 50));
    std::remove(path.c_str());
}

// ------------------------------------------------------------------ take-back, this side asking

class TakeBackTest : public NetGameTest {
protected:
    void SetUp() override {
        NetGameTest::SetUp();
        StartGame(WHITE, MSG_NEW_GAME_BLITZ);
        Play(0, 6, 2, 5);                       // 1. Ng1-f3
        Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4, -2, 5));   // 1... e7-e5, clocks from the peer
    }

    void Ask() {
        FakeQueueBoxAnswer(ANSWER_YES);
        RequestTakeBack();
        EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_REQUEST, 5, 0, 0, 0}));
    }
};

TEST_F(TakeBackTest, AcceptedAnswerUndoesOwnLastMove) {
    const Snapshot before = Snapshot::Take();
    Play(0, 7, 0, 6);   // 2. Rh1-g1: a castling flag, a blitz credit
    ASSERT_EQ(GameState.rookMovedCol7, 1);
    ASSERT_NE(GameState.whiteClock, before.whiteClock);
    Ask();
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));
    ExpectSame(Snapshot::Take(), before);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Move taken back."}));
    // the turn is ours again, and the game goes on
    Play(1, 3, 3, 3);
    EXPECT_EQ(Row(1), std::vector<std::string>({"2", "d2-d4", ""}));
}

TEST_F(TakeBackTest, RefusedAnswerChangesNothing) {
    Play(0, 7, 0, 6);
    const Snapshot after = Snapshot::Take();
    Ask();
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 0));
    ExpectSame(Snapshot::Take(), after);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Take back refused."}));
}

// The peer moved before it saw the request: whatever it answers, nothing is
// undone here, as nothing is undone there.
TEST_F(TakeBackTest, AMoveCrossingTheRequestKeepsBothMoves) {
    Play(1, 3, 3, 3);   // 2. d2-d4
    Ask();
    Deliver(MoveBytes(6, 3, 5, 3));   // 2... d7-d6, sent before the request arrived
    const Snapshot crossed = Snapshot::Take();
    for (uint8_t answer : {uint8_t{0}, uint8_t{1}}) {
        Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, answer));
        ExpectSame(Snapshot::Take(), crossed);
    }
    EXPECT_EQ(Row(1), std::vector<std::string>({"2", "d2-d4", "d7-d6"}));
}

// An answer nobody asked for must not undo anything.
TEST_F(TakeBackTest, UnaskedAnswerIsDropped) {
    Play(0, 7, 0, 6);
    const Snapshot after = Snapshot::Take();
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));
    ExpectSame(Snapshot::Take(), after);
    EXPECT_TRUE(GameMessages().empty());

    // two requests get two answers, each taken in turn
    Ask();
    Ask();
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 0));
    ExpectSame(Snapshot::Take(), after);
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));
    EXPECT_EQ(GameState.board[CellIndex(0, 7)], W_ROOK);
    EXPECT_EQ(GameMessages(), std::vector<std::string>({"Take back refused.", "Move taken back."}));
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));
    EXPECT_EQ(GameMessages().size(), 2u);
}

TEST_F(TakeBackTest, RequestOnOwnTurnDoesNothing) {
    RequestTakeBack();
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(PeerNothingArrives(link.peer, 50));
}

TEST_F(TakeBackTest, OwnCastlingIsTakenBack) {
    // clear the way: Bf1 off, so that O-O is possible after e2-e3
    Play(1, 4, 2, 4);                       // 2. e2-e3
    Deliver(MoveBytes(6, 0, 5, 0));         // 2... a7-a6
    Play(0, 5, 2, 3);                       // 3. Bf1-d3
    Deliver(MoveBytes(5, 0, 4, 0));         // 3... a6-a5
    const Snapshot before = Snapshot::Take();
    const std::vector<uint8_t> sent = Play(0, 4, 0, 6);   // 4. O-O
    ASSERT_EQ(sent[0], MSG_CASTLE);
    Ask();
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));
    ExpectSame(Snapshot::Take(), before);
}

// The clocks tick on each PC by itself, so at the moment of a move the two
// PCs' clocks differ; a take-back must still leave both on one pair. The
// same game is played from each side with other ticks in between: white
// asks to take back 2. Rh1-g1 and black accepts. Both must end on the pair
// that black's 1... e7-e5 message carried, (1, 2).
TEST_F(NetGameTest, TakeBackLeavesBothPCsOnTheSameClocks) {
    struct Pair {
        int32_t white, black;
        bool operator==(const Pair& o) const { return white == o.white && black == o.black; }
    };
    auto clocks = [] { return Pair{GameState.whiteClock, GameState.blackClock}; };
    auto sentClocks = [](const std::vector<uint8_t>& m) {
        const MoveMessage d = DecodeMove(m.data());
        return Pair{d.whiteClock, d.blackClock};
    };
    auto tick = [](int n) {
        for (int i = 0; i < n; ++i) FakeFireTimer(clockTimerId);
    };
    const Pair agreed{1, 2};

    // This PC white, asking.
    StartGame(WHITE, MSG_NEW_GAME_BLITZ);
    StartClockTimer();
    tick(3);
    EXPECT_TRUE(sentClocks(Play(0, 6, 2, 5)) == (Pair{1, 0}));   // 3 used, 2 credited
    tick(5);                                                       // black's clock here: 5
    Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4, agreed.white, agreed.black));
    tick(6);
    EXPECT_TRUE(sentClocks(Play(0, 7, 0, 6)) == (Pair{5, 2}));
    tick(4);
    FakeQueueBoxAnswer(ANSWER_YES);
    RequestTakeBack();
    NextSent();
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));
    const Pair requesterEnd = clocks();
    // the game goes on from there
    tick(2);
    EXPECT_TRUE(sentClocks(Play(1, 3, 3, 3)) == (Pair{1, 2}));

    // This PC black, accepting.
    StartGame(BLACK, MSG_NEW_GAME_BLITZ);
    StartClockTimer();
    tick(2);
    Deliver(MoveBytes(0, 6, 2, 5, 0, -1, -1, 1, 0));
    tick(4);
    EXPECT_TRUE(sentClocks(Play(6, 4, 4, 4)) == agreed);
    tick(9);
    Deliver(MoveBytes(0, 7, 0, 6, 0, -1, -1, 5, 2));
    tick(1);
    FakeQueueBoxAnswer(ANSWER_YES);
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 1}));
    const Pair accepterEnd = clocks();

    EXPECT_TRUE(requesterEnd == agreed) << requesterEnd.white << "/" << requesterEnd.black;
    EXPECT_TRUE(accepterEnd == agreed) << accepterEnd.white << "/" << accepterEnd.black;
}

// The first move of a game taken back: the agreed pair is the start of the
// game, or the clocks of a loaded game.
TEST_F(NetGameTest, TakeBackOfTheFirstMoveGoesBackToTheStartClocks) {
    StartGame(WHITE, MSG_NEW_GAME_BLITZ);
    StartClockTimer();
    FakeFireTimer(clockTimerId);
    FakeFireTimer(clockTimerId);
    FakeFireTimer(clockTimerId);
    Play(1, 4, 3, 4);
    FakeFireTimer(clockTimerId);
    FakeQueueBoxAnswer(ANSWER_YES);
    RequestTakeBack();
    NextSent();
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));
    EXPECT_EQ(GameState.whiteClock, 0);
    EXPECT_EQ(GameState.blackClock, 0);

    // a loaded game with white to move and its own clocks; the peer moves first
    LoadGameHeader h;
    const std::vector<int32_t> start = StartBoard();
    std::copy(start.begin(), start.end(), h.board);
    h.saverColour = BLACK;   // the server played black: this PC is white
    h.sideToMove = BLACK;
    h.whiteMinutes = h.blackMinutes = 10;
    h.whiteClock = 40;
    h.blackClock = 70;
    std::vector<uint8_t> load;
    EncodeLoadGameHeader(h, load);
    Deliver(load);
    ASSERT_EQ(GameState.ownSide, WHITE);
    FakeFireTimer(clockTimerId);
    Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4, 40, 75));
    FakeFireTimer(clockTimerId);
    FakeQueueBoxAnswer(ANSWER_YES);
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 1}));
    EXPECT_EQ(GameState.whiteClock, 40);
    EXPECT_EQ(GameState.blackClock, 70);
}

// ------------------------------------------------------------------ take-back, the peer asking

TEST_F(TakeBackTest, PeerRequestAcceptedUndoesThePeersMove) {
    // before the peer's e7-e5 the position was after 1. Ng1-f3
    const Snapshot afterPeer = Snapshot::Take();
    ASSERT_TRUE(LastMoveUndo.valid);
    FakeQueueBoxAnswer(ANSWER_YES);
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    ASSERT_EQ(FakeBoxes().size(), 1u);
    const MessageBoxCall& box = FakeBoxes()[0];
    EXPECT_EQ(box.text, "Remote side wants to take back last move. Accept ? ");
    EXPECT_EQ(box.title, "Message");
    EXPECT_EQ(box.buttons, BOX_YES_NO);
    EXPECT_EQ(box.defaultAnswer, ANSWER_NO);
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 1}));

    const Snapshot now = Snapshot::Take();
    EXPECT_EQ(now.sideToMove, BLACK);
    EXPECT_EQ(now.blackMoveCount, 0u);
    EXPECT_EQ(now.moveList, std::vector<std::vector<std::string>>({{"1", "Ng1-f3", ""}}));
    EXPECT_EQ(now.board[CellIndex(6, 4)], B_PAWN);
    EXPECT_EQ(now.board[CellIndex(4, 4)], 0);
    EXPECT_EQ(now.epRow, -1);
    EXPECT_EQ(now.lastMove, std::vector<int32_t>({0, 6, 2, 5}));
    EXPECT_NE(now.board, afterPeer.board);

    // the peer plays another move instead
    Deliver(MoveBytes(6, 3, 4, 3, 0, 5, 3));
    EXPECT_EQ(Row(0), std::vector<std::string>({"1", "Ng1-f3", "d7-d5"}));

    // that new move may be taken back in its turn, but only once
    FakeQueueBoxAnswer(ANSWER_YES);
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 1}));
    FakeReset();
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 0}));
}

TEST_F(TakeBackTest, PeerRequestDeclinedChangesNothing) {
    const Snapshot before = Snapshot::Take();
    FakeQueueBoxAnswer(ANSWER_NO);
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 0}));
    ExpectSame(Snapshot::Take(), before);
}

// This side moved before the request arrived: refused without asking, so the
// peer keeps its move as well.
TEST_F(TakeBackTest, PeerRequestCrossedByOwnMoveIsRefusedWithoutAsking) {
    Play(1, 3, 3, 3);   // 2. d2-d4, on its way while the request comes
    const Snapshot before = Snapshot::Take();
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 0}));
    ExpectSame(Snapshot::Take(), before);
}

TEST_F(TakeBackTest, PeerRequestAfterTheGameEndedIsRefused) {
    Deliver(HeaderBytes(MSG_RESIGN));
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 0}));
}

// A new game drops what could have been taken back.
TEST_F(TakeBackTest, PeerRequestAfterANewGameIsRefused) {
    StartGame(WHITE);
    Deliver(HeaderBytes(MSG_TAKE_BACK_REQUEST));
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(NextSent(), std::vector<uint8_t>({MSG_TAKE_BACK_ANSWER, 6, 0, 0, 0, 0}));
}

// ------------------------------------------------------------------ a new game or load crossing other messages

std::vector<uint8_t> LoadBytesOf(const std::string& fen, uint32_t saverColour, uint32_t sideToMove) {
    LoadGameHeader h;
    const std::vector<int32_t> board = BoardOf(fen);
    std::copy(board.begin(), board.end(), h.board);
    h.saverColour = saverColour;
    h.sideToMove = sideToMove;
    std::vector<uint8_t> load;
    EncodeLoadGameHeader(h, load);
    return load;
}

// This PC as the server, with a game of its own started through the dialog.
class ServerGameTest : public NetGameTest {
protected:
    void SetUp() override {
        NetGameTest::SetUp();
        Connection.role = ROLE_SERVER;
        receiveThreadStarted = true;   // the fixture's thread reads already
    }
    // "New game" with the defaults: this PC white, the start position.
    void NewGame() {
        SetDialogHook([](const DialogTemplate&, DialogContext* dlg) { DialogSend(dlg, DLG_COMMAND, 1); });
        StartNewGame();
        SetDialogHook({});
        EXPECT_NE(MessageSize(NextSent()[0]), 0u);
    }
};

const char* const CROSSED_CLIENT = "Your last move may have crossed the new game or load; the boards may differ.";
const char* const CROSSED_SERVER = "A move of the peer may have crossed the new game or load; the boards may differ.";

// The promotion dialog is still open when the server's new game or load
// arrives: the move belongs to a game that is gone, so it is dropped whole,
// and nothing goes to the server.
TEST_F(NetGameTest, NewGameOrLoadArrivingWhileThePromotionDialogIsOpenDropsTheMove) {
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> arrivals = {
        {"new game", NewGameBytes(MSG_NEW_GAME_NO_TIME, 0)},
        {"load", LoadBytesOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, WHITE)},
    };
    for (const auto& [what, bytes] : arrivals) {
        SCOPED_TRACE(what);
        StartGame(WHITE, MSG_NEW_GAME_NO_TIME, "4k3/P7/8/8/8/8/8/4K3");
        const std::vector<uint8_t> arriving = bytes;
        SetDialogHook([this, arriving](const DialogTemplate&, DialogContext* dlg) {
            Deliver(arriving);
            DialogSend(dlg, DLG_COMMAND, 1);
        });
        GameState.moveFrom = Square{6, 0};
        GameState.moveTo = Square{7, 0};
        EXPECT_FALSE(PlayUserMove());
        SetDialogHook({});
        EXPECT_EQ(CurrentBoard(), StartBoard());
        EXPECT_EQ(GameState.ownSide, BLACK);
        EXPECT_EQ(GameState.sideToMove, WHITE);
        EXPECT_EQ(GameState.whiteMoveCount, 0u);
        EXPECT_EQ(MoveListRowCount(), 0);
        EXPECT_EQ(GameState.lastMove[2], 0);
        EXPECT_TRUE(PeerNothingArrives(link.peer, 50));
    }
}

// A take-back answer belongs to the game in which it was asked. Asked by the
// server before its new game, the client answered in the old game; asked by
// the client before the new game reached it, the server answered in the new
// game, where only a crossing move could be undone. Either way the answer
// must not undo a move of the new game.
TEST_F(ServerGameTest, TakeBackAnswerFromTheGameBeforeIsDropped) {
    NewGame();
    Play(1, 4, 3, 4);                        // 1. e2-e4
    Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4));   // 1... e7-e5
    Play(1, 3, 3, 3);                        // 2. d2-d4
    FakeQueueBoxAnswer(ANSWER_YES);
    RequestTakeBack();
    NextSent();
    NewGame();
    Play(1, 4, 3, 4);                        // 1. e2-e4 in the new game
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));   // the client undid 2. d2-d4 there
    EXPECT_EQ(GameState.board[CellIndex(3, 4)], W_PAWN);
    EXPECT_EQ(MoveList(), std::vector<std::vector<std::string>>({{"1", "e2-e4", ""}}));
    EXPECT_EQ(GameState.sideToMove, BLACK);
}

TEST_F(NetGameTest, TakeBackAnswerToARequestFromTheGameBeforeIsDropped) {
    StartGame(WHITE);
    Play(1, 4, 3, 4);   // 1. e2-e4
    FakeQueueBoxAnswer(ANSWER_YES);
    RequestTakeBack();
    NextSent();
    Deliver(NewGameBytes(MSG_NEW_GAME_NO_TIME, 1));
    Play(1, 3, 3, 3);   // 1. d2-d4 in the new game
    Deliver(AnswerBytes(MSG_TAKE_BACK_ANSWER, 1));   // the server undid a crossing e2-e4 there
    EXPECT_EQ(GameState.board[CellIndex(3, 3)], W_PAWN);
    EXPECT_EQ(MoveList(), std::vector<std::vector<std::string>>({{"1", "d2-d4", ""}}));
    EXPECT_EQ(GameState.sideToMove, BLACK);
}

// The server replaced the game while the client was to move. A client move
// that no longer fits is ignored; one that fits may be a move of the old
// game or of the new one, which the wire cannot tell: it is applied, and
// the server says so.
TEST_F(ServerGameTest, ClientMoveCrossingTheNewGameIsIgnoredOrReported) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool playFirst;   // this side's first move of the new game is made before it arrives
        std::vector<std::string> log;
    } cases[] = {
        {"before this side's first move", MoveBytes(6, 4, 4, 4, 0, 5, 4), false,
         {"Ignored an invalid move from the peer."}},
        {"from a square it no longer holds", MoveBytes(4, 4, 3, 4), true, {"Ignored an invalid move from the peer."}},
        {"a move that fits the new game", MoveBytes(6, 4, 4, 4, 0, 5, 4), true, {CROSSED_SERVER}},
        {"a castling that fits the new game", CastleBytes(false), true, {CROSSED_SERVER}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewGame();
        Play(1, 4, 3, 4);   // 1. e2-e4: the client is to move
        NewGame();          // while its move may be on the way
        if (c.playFirst) Play(1, 3, 3, 3);
        FakeReset();
        Deliver(c.bytes);
        EXPECT_EQ(GameMessages(), c.log);
        // the next move of the client is one of the new game
        if (c.playFirst && c.log[0] != CROSSED_SERVER) {
            FakeReset();
            Deliver(MoveBytes(6, 3, 4, 3, 0, 5, 3));
            EXPECT_TRUE(GameMessages().empty());
        }
    }

    // a new game started on this side's own turn: nothing of the client's can cross it
    ClearGameState();   // no client move of the cases above left on its way
    NewGame();
    Play(1, 4, 3, 4);
    Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4));
    NewGame();
    Play(1, 3, 3, 3);
    FakeReset();
    Deliver(MoveBytes(6, 3, 4, 3, 0, 5, 3));
    EXPECT_TRUE(GameMessages().empty());
}

// The client's side of it: a new game or load arrives while its own last move
// is unanswered. When the server could still take that move into the new
// position (the piece's square holds a piece of the client's there, or its
// king and rook stand at home for a castling), the client says so.
TEST_F(NetGameTest, ClientSaysSoWhenItsLastMoveMayHaveCrossedTheNewGame) {
    struct Case {
        const char* what;
        const char* fen;   // of the old game, the client black
        std::vector<uint8_t> serverMove;
        Square from, to;
        std::vector<uint8_t> arriving;
        std::vector<std::string> log;
    } cases[] = {
        {"a move from a square the new game fills", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
         MoveBytes(1, 4, 3, 4, 0, 2, 4), Square{6, 4}, Square{4, 4}, NewGameBytes(MSG_NEW_GAME_NO_TIME, 0),
         {CROSSED_CLIENT}},
        {"a move from a square the new game leaves empty", "4k3/8/8/3p4/8/8/8/4K3", MoveBytes(0, 4, 1, 4),
         Square{4, 3}, Square{3, 3}, NewGameBytes(MSG_NEW_GAME_NO_TIME, 0), {}},
        // the client plays white now, and e7 holds a black pawn
        {"a move whose square holds the other colour now", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
         MoveBytes(1, 4, 3, 4, 0, 2, 4), Square{6, 4}, Square{4, 4}, NewGameBytes(MSG_NEW_GAME_NO_TIME, 1), {}},
        {"a castling with king and rook at home in the load", "r3k3/8/8/8/8/8/8/4K3", MoveBytes(0, 4, 1, 4),
         Square{7, 4}, Square{7, 2}, LoadBytesOf("r3k3/8/8/8/8/8/8/4K3", WHITE, WHITE), {CROSSED_CLIENT}},
        {"a castling without its rook in the load", "r3k3/8/8/8/8/8/8/4K3", MoveBytes(0, 4, 1, 4), Square{7, 4},
         Square{7, 2}, LoadBytesOf("4k3/8/8/8/8/8/8/4K3", WHITE, WHITE), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGameState();   // no move of an earlier case on its way
        StartGame(BLACK, MSG_NEW_GAME_NO_TIME, c.fen);
        Deliver(c.serverMove);
        Play(c.from.row, c.from.col, c.to.row, c.to.col);
        FakeReset();
        Deliver(c.arriving);
        std::vector<std::string> log = GameMessages();
        if (!log.empty() && log.front().rfind("Your server", 0) == 0) log.erase(log.begin());
        EXPECT_EQ(log, c.log);
    }

    // answered by the server's move: nothing is on the way
    ClearGameState();
    StartGame(BLACK);
    Deliver(MoveBytes(1, 4, 3, 4, 0, 2, 4));
    Play(6, 4, 4, 4);
    Deliver(MoveBytes(1, 3, 3, 3, 0, 2, 3));
    FakeReset();
    Deliver(NewGameBytes(MSG_NEW_GAME_NO_TIME, 0));
    EXPECT_EQ(GameMessages().size(), 1u);
}


// A client move may still come from any game the server left while the
// client had a turn in it, not only the last one: a crossed move that is
// ignored leaves the next one to come, and a crossing taken in leaves the
// two PCs out of step. Each move that may come from an older game and is
// taken in is reported.
TEST_F(ServerGameTest, EveryClientMoveThatMayComeFromAGameLeftIsReported) {
    struct Case {
        const char* what;
        bool firstFits;   // the first crossed move still fits the newest game
    } cases[] = {
        {"the first crossed move is ignored, the second fits", false},
        {"the first crossed move is taken in, out of step after it", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGameState();
        NewGame();
        Play(1, 4, 3, 4);   // 1. e2-e4: the client's e7-e5 may be on its way
        NewGame();
        Play(1, 3, 3, 3);   // 1. d2-d4: and its d7-d5 of this game after it
        if (c.firstFits) {
            // e7-e5 arrives here and fits: this side now waits for its own move
            FakeReset();
            Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4));
            EXPECT_EQ(GameMessages(), std::vector<std::string>({CROSSED_SERVER}));
        }
        NewGame();
        Play(1, 4, 3, 4);
        FakeReset();
        if (!c.firstFits) {
            Deliver(MoveBytes(4, 4, 3, 4));   // from a square it no longer holds
            EXPECT_EQ(GameMessages(), std::vector<std::string>({"Ignored an invalid move from the peer."}));
            FakeReset();
        }
        Deliver(MoveBytes(6, 3, 4, 3, 0, 5, 3));   // d7-d5 of the game before
        EXPECT_EQ(GameMessages(), std::vector<std::string>({CROSSED_SERVER}));
    }

    // once the moves that may be old have come, the client's moves are of this game
    ClearGameState();
    NewGame();
    Play(1, 4, 3, 4);
    NewGame();
    Play(1, 3, 3, 3);
    Deliver(MoveBytes(4, 4, 3, 4));             // ignored: the crossed move
    Deliver(MoveBytes(6, 3, 4, 3, 0, 5, 3));    // 1... d7-d5
    Play(0, 6, 2, 5);                           // 2. Ng1-f3
    FakeReset();
    Deliver(MoveBytes(6, 4, 4, 4, 0, 5, 4));    // 2... e7-e5
    EXPECT_TRUE(GameMessages().empty());
}

// The client keeps each move it sent until a move of the server's in the
// same game shows that it arrived, whatever happens on its own board
// meanwhile, and judges it at every game start it crosses, not only the first.
TEST_F(NetGameTest, ClientJudgesItsMoveAtEveryGameStartUntilTheServerAnswersIt) {
    ASSERT_TRUE(OpenMainWindow());
    struct Case {
        const char* what;
        std::function<void()> meanwhile;   // after the move, before the game starts below
        std::vector<std::string> log;      // of the game start in which the client plays black again
    } cases[] = {
        // the client plays white there, and e7 holds a black pawn: not that one
        {"a game start it cannot fit, then one it fits",
         [this] { Deliver(NewGameBytes(MSG_NEW_GAME_NO_TIME, 1)); }, {CROSSED_CLIENT}},
        // edit mode clears the last-move marker
        {"edit mode after the game ended",
         [this] {
             Deliver(HeaderBytes(MSG_RESIGN));
             MainWindowCommand(221);
             MainWindowCommand(222);
         },
         {CROSSED_CLIENT}},
        {"answered by the server's move", [this] { Deliver(MoveBytes(1, 3, 3, 3, 0, 2, 3)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGameState();
        StartGame(BLACK);
        Deliver(MoveBytes(1, 4, 3, 4, 0, 2, 4));   // 1. e2-e4
        Play(6, 4, 4, 4);                          // 1... e7-e5 on its way
        c.meanwhile();
        FakeReset();
        Deliver(NewGameBytes(MSG_NEW_GAME_NO_TIME, 0));
        std::vector<std::string> log = GameMessages();
        if (!log.empty() && log.front().rfind("Your server", 0) == 0) log.erase(log.begin());
        EXPECT_EQ(log, c.log);
    }
}

// After a crossing the client reported, the server's moves of the new game
// show in time that the crossed move arrived (its moves count one behind for
// it); from then on only moves still unconfirmed are judged at a game start.
TEST_F(NetGameTest, AfterAReportedCrossingTheServersMovesConfirmTheCrossedMove) {
    StartGame(BLACK);
    Deliver(MoveBytes(1, 4, 3, 4, 0, 2, 4));   // 1. e2-e4
    Play(6, 4, 4, 4);                          // 1... e7-e5 crosses the new game
    FakeReset();
    Deliver(NewGameBytes(MSG_NEW_GAME_NO_TIME, 0));
    EXPECT_EQ(GameMessages().back(), CROSSED_CLIENT);
    Deliver(MoveBytes(1, 4, 3, 4, 0, 2, 4));   // 1. e2-e4
    Play(6, 3, 4, 3);                          // 1... d7-d5
    Deliver(MoveBytes(1, 3, 3, 3, 0, 2, 3));   // 2. d2-d4
    Play(4, 3, 3, 4);                          // 2... d5xe4, from a square no game starts with
    Deliver(MoveBytes(0, 1, 2, 2));            // 3. Nb1-c3: e7-e5 and d7-d5 arrived
    FakeReset();
    Deliver(NewGameBytes(MSG_NEW_GAME_NO_TIME, 0));
    std::vector<std::string> log = GameMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(CROSSED_CLIENT)), 0);
}

}  // namespace
