#include "net/receive.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "net/chat.h"
#include "net/connection.h"
#include "net/local_move.h"
#include "net/peer.h"
#include "net/requests.h"
#include "net/saved_game.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "rules/pgn.h"
#include "rules/rules.h"
#include "view/board_view.h"
#include "view/clocks.h"
#include "view/message_log.h"
#include "view/move_list.h"

namespace {

std::mutex threadsMutex;
std::condition_variable threadsCv;
int threadsRunning = 0;

void GameMessage(const char* text) { AppendLog(text, GameState.ownSide, true); }

// A move made before the other PC replaced the game can cross that change on
// the wire. Where it may still be taken into the new game, both PCs say so.
const char* const CROSSED_BY_PEER = "A move of the peer may have crossed the new game or load; the boards may differ.";
const char* const CROSSED_BY_OWN = "Your last move may have crossed the new game or load; the boards may differ.";

// ------------------------------------------------------------------ checks of untrusted values

bool IsPieceCode(int32_t code) { return code >= 0 && code <= 13; }

bool IsPromotionCode(int32_t code) { return code == 0 || (code >= 2 && code <= 6) || (code >= 9 && code <= 13); }

bool BoardIsValid(const int32_t* board) {
    for (int i = 0; i < BOARD_CELLS; ++i)
        if (!IsPieceCode(board[i])) return false;
    return true;
}

bool MoveIsValid(const MoveMessage& m) {
    if (!OnBoard(m.fromRow, m.fromCol) || !OnBoard(m.toRow, m.toCol)) return false;
    if (!IsPromotionCode(m.promotion)) return false;
    const bool noEnPassant = m.enPassantRow == -1 && m.enPassantCol == -1;
    return noEnPassant || OnBoard(m.enPassantRow, m.enPassantCol);
}

// The peer's move is not judged by our rules (its own may allow what ours
// refuse, and the game must go on), but it must be a move the peer can make
// at all: on its turn, with a piece of its own, and a promotion in its own
// colour that finds a pawn of its own on its far rank.
bool MoveFits(const MoveMessage& m, uint32_t mover) {
    if (GameState.sideToMove != mover) return false;
    const int32_t piece = GameState.board[CellIndex(m.fromRow, m.fromCol)];
    if (SideOfCode(piece) != static_cast<int>(mover)) return false;
    if (m.promotion == 0) return true;
    if (SideOfCode(m.promotion) != static_cast<int>(mover)) return false;
    const int32_t pawn = mover == WHITE ? W_PAWN : B_PAWN;
    const int far = FarRank(mover);
    if (piece == pawn && m.toRow == far) return true;
    for (int col = 0; col < 8; ++col) {
        const bool changed = (far == m.toRow && col == m.toCol) || (far == m.fromRow && col == m.fromCol);
        if (!changed && GameState.board[CellIndex(far, col)] == pawn) return true;
    }
    return false;
}

bool PeerMoveFits(const MoveMessage& m) { return MoveFits(m, OtherSide(GameState.ownSide)); }

bool CastlingPiecesAtHome(uint32_t side, bool queenSide) {
    const int row = side == WHITE ? 0 : 7;
    const int32_t king = side == WHITE ? W_KING : B_KING;
    const int32_t rook = side == WHITE ? W_ROOK : B_ROOK;
    return GameState.board[CellIndex(row, 4)] == king && GameState.board[CellIndex(row, queenSide ? 0 : 7)] == rook;
}

// A castling of the peer: on its turn, with its king and that rook at home.
bool PeerCastlingFits(bool queenSide) {
    const uint32_t peer = OtherSide(GameState.ownSide);
    return GameState.sideToMove == peer && CastlingPiecesAtHome(peer, queenSide);
}

// ------------------------------------------------------------------ client moves crossing a game start

// Server: a client move taken that may have been made before the client
// learned of this game; said once a game.
void TakePeerMove(bool mayBeOld) {
    if (!mayBeOld || GameState.crossingLoggedGame == GameState.gameSerial) return;
    GameState.crossingLoggedGame = GameState.gameSerial;
    GameMessage(CROSSED_BY_PEER);
}

bool IsClient() { return Connection.role == ROLE_CLIENT; }

// Client, at a game start: whether the server may still take a sent move of
// an earlier game into this one. It judges each on arrival with the position
// it then holds: this one, or one after moves of its own, which only ever
// take pieces of ours away.
bool SentMoveMayFitHere() {
    const uint32_t own = GameState.ownSide;
    if (GameState.sentMovesDropped > 0) return true;
    const uint32_t toMove = GameState.sideToMove;
    GameState.sideToMove = own;   // whoever is to move first
    bool fits = false;
    for (uint32_t i = 0; i < GameState.sentMoveCount && !fits; ++i) {
        const SentMove& s = GameState.sentMoves[i];
        if (s.castle) {
            fits = CastlingPiecesAtHome(own, s.queenSide != 0);
            continue;
        }
        MoveMessage m;
        m.fromRow = s.from.row;
        m.fromCol = s.from.col;
        m.toRow = s.to.row;
        m.toCol = s.to.col;
        m.promotion = s.promotion;
        fits = MoveFits(m, own);
    }
    GameState.sideToMove = toMove;
    return fits;
}

void ClientGameStarts() {
    if (!IsClient()) return;
    GameState.peerMovesHere = 0;
    GameState.peerMovedFirst = GameState.sideToMove != GameState.ownSide ? 1 : 0;
    GameState.peerTakeBacksGranted = 0;
    GameState.sentMovesArrivedHere = 0;
    // Where none fits now, none can be taken in before a move of ours of
    // this game arrives: each meets this position, or one after moves of the
    // server's, or one it took back. So none gives the server a turn.
    const bool mayFit = SentMoveMayFitHere();
    GameState.olderSentMovesAtStart = mayFit ? GameState.sentMoveCount + GameState.sentMovesDropped : 0;
    if (mayFit) GameMessage(CROSSED_BY_OWN);
}

// Client: a move of the server's came. The server moves only on its turn: at
// the start, after each move of ours it took, and after each take-back of its
// own that we granted. Of the moves it took, our older ones came first, so
// its k-th move here shows that all of those and the first
// k - (those turns not owed to our moves of this game) of this game arrived.
void ServerMoveCame() {
    if (!IsClient()) return;
    const uint64_t k = ++GameState.peerMovesHere;
    const uint64_t notOurs =
        uint64_t{GameState.peerMovedFirst} + GameState.peerTakeBacksGranted + GameState.olderSentMovesAtStart;
    if (k <= notOurs) return;
    const uint64_t arrived = k - notOurs;
    uint32_t kept = 0;
    uint64_t dropHere = arrived > GameState.sentMovesArrivedHere ? arrived - GameState.sentMovesArrivedHere : 0;
    for (uint32_t i = 0; i < GameState.sentMoveCount; ++i) {
        const SentMove& s = GameState.sentMoves[i];
        if (s.game != GameState.gameSerial) continue;
        if (dropHere > 0) {
            --dropHere;
            ++GameState.sentMovesArrivedHere;
            continue;
        }
        GameState.sentMoves[kept++] = s;
    }
    GameState.sentMoveCount = kept;
    GameState.sentMovesDropped = 0;
}

// ------------------------------------------------------------------ handlers (UI thread)

void AppendText(char* text, size_t size, const char* more) {
    const size_t used = strnlen(text, size);
    if (used + 1 >= size) return;
    snprintf(text + used, size - used, "%s", more);
}

void ApplyMove(const uint8_t* msg) {
    const MoveMessage m = DecodeMove(msg);
    ServerMoveCame();
    const bool mayBeOld = PeerMoveCame();
    if (!MoveIsValid(m) || !PeerMoveFits(m)) {
        GameMessage("Ignored an invalid move from the peer.");
        return;
    }
    const uint32_t mover = GameState.sideToMove;
    SaveUndoPointWithList(mover);

    SetLastMove(m.fromRow, m.fromCol, m.toRow, m.toCol);
    const uint32_t count = CountMove(mover);

    int32_t* board = GameState.board;
    const int from = CellIndex(m.fromRow, m.fromCol);
    const int to = CellIndex(m.toRow, m.toCol);
    // En passant: a pawn going diagonally onto an empty square takes the pawn
    // beside it, which is first put onto the to-square.
    if (KindOfCode(board[from]) == 1 && SideAt(m.toRow, m.toCol) == -1 && m.fromRow != m.toRow &&
        m.fromCol != m.toCol) {
        const int victimRow = mover == WHITE ? m.toRow - 1 : m.toRow + 1;
        if (OnBoard(victimRow, m.toCol)) {
            const int victim = CellIndex(victimRow, m.toCol);
            board[to] = board[victim];
            board[victim] = 0;
        }
    }

    char text[MOVE_TEXT_SIZE] = {};
    WriteMoveText(text, sizeof text, count, Square{m.fromRow, m.fromCol}, Square{m.toRow, m.toCol});
    board[to] = board[from];
    board[from] = 0;
    if (m.promotion != 0) {
        AppendText(text, sizeof text, PromotionLetter(m.promotion));
        // The mover promoted the first of its pawns on its far rank, which
        // need not be the piece that moved: change that same square.
        const int col = FarRankPawnColumn(mover);
        board[col >= 0 ? CellIndex(FarRank(mover), col) : to] = m.promotion;
    }
    GameState.enPassant = Square{m.enPassantRow, m.enPassantCol};

    const int check = MoveCheckState(OtherSide(mover));
    AppendText(text, sizeof text, CheckMark(check));
    if (check == CHECK_MATE) GameMessage("Mate!");
    AddMoveToList(mover == WHITE ? MOVE_COLUMN_WHITE : MOVE_COLUMN_BLACK, text);
    TakePeerMove(mayBeOld);

    GameState.whiteClock = m.whiteClock;
    GameState.blackClock = m.blackClock;
    SetAgreedClocks(m.whiteClock, m.blackClock);
    GameState.sideToMove = OtherSide(mover);
    PlayMoveSound();
    GameState.moveFrom = NO_SQUARE;
    GameState.moveTo = NO_SQUARE;

    // The move is painted before the box opens over it.
    RepaintMainWindow();
    AnnounceGiveawayEnd();
}

void ApplyCastle(const uint8_t* msg) {
    const CastleMessage m = DecodeCastle(msg);
    const bool queenSide = m.queenSide != 0;
    ServerMoveCame();
    const bool mayBeOld = PeerMoveCame();
    if (!PeerCastlingFits(queenSide)) {
        GameMessage("Ignored an invalid move from the peer.");
        return;
    }
    const uint32_t mover = GameState.sideToMove;
    SaveUndoPointWithList(mover);

    const uint32_t count = CountMove(mover);
    char text[MOVE_TEXT_SIZE] = {};
    snprintf(text, sizeof text, "%u.%s", count, queenSide ? "O-O-O" : "O-O");
    AddMoveToList(mover == WHITE ? MOVE_COLUMN_WHITE : MOVE_COLUMN_BLACK, text);
    TakePeerMove(mayBeOld);

    const int row = mover == WHITE ? 0 : 7;
    const int kingTo = queenSide ? 2 : 6;
    const int rookFrom = queenSide ? 0 : 7;
    const int rookTo = queenSide ? 3 : 5;
    SetLastMove(row, 4, row, kingTo);
    int32_t* board = GameState.board;
    board[CellIndex(row, kingTo)] = board[CellIndex(row, 4)];
    board[CellIndex(row, rookTo)] = board[CellIndex(row, rookFrom)];
    board[CellIndex(row, 4)] = 0;
    board[CellIndex(row, rookFrom)] = 0;

    GameState.whiteClock = m.whiteClock;
    GameState.blackClock = m.blackClock;
    SetAgreedClocks(m.whiteClock, m.blackClock);
    GameState.enPassant = NO_SQUARE;
    GameState.sideToMove = OtherSide(mover);
    PlayMoveSound();
    RepaintMainWindow();
}

void ApplyNewGame(const uint8_t* msg) {
    const NewGameMessage m = DecodeNewGame(msg);
    if (m.serverColour > 1 || !BoardIsValid(m.board)) {
        GameMessage("Ignored an invalid new game from the peer.");
        return;
    }
    GameState.whiteMinutes = m.whiteMinutes;
    GameState.blackMinutes = m.blackMinutes;
    GameState.incrementSeconds = m.incrementSeconds;
    GameState.giveaway = m.giveaway ? 1 : 0;
    GameState.inGame = 1;
    GameState.ownSide = m.serverColour == 0 ? BLACK : WHITE;

    const char* colourName = GameState.ownSide == WHITE ? "white" : "black";
    char text[LOG_LINE_SIZE] = {};
    if (m.type == MSG_NEW_GAME_BLITZ) {
        GameState.blitz = 1;
        GameState.noTime = 0;
        snprintf(text, sizeof text,
                 "Your server has set the options to these :\r\nYour color : %s\r\n"
                 "MaxMinutes for white/black : %u/%u adding %u seconds",
                 colourName, m.whiteMinutes, m.blackMinutes, m.incrementSeconds);
    } else if (m.type == MSG_NEW_GAME_NO_TIME) {
        GameState.blitz = 0;
        GameState.noTime = 1;
        snprintf(text, sizeof text,
                 "Your server has set the options to these :\r\nYour color : %s\r\nNo time for playing.", colourName);
    } else {
        GameState.blitz = 0;
        GameState.noTime = 0;
        snprintf(text, sizeof text,
                 "Your server has set the options to these :\r\nYour color : %s\r\nMaxMinutes for 40 moves : %u/%u",
                 colourName, m.whiteMinutes, m.blackMinutes);
    }
    GameMessage(text);
    if (GameState.giveaway) GameMessage("This is a Give-Away game!");

    // The board and the fresh game first, so that the repaint of the
    // rotation shows them, without the old game's last-move marker.
    for (int i = 0; i < BOARD_CELLS; ++i) GameState.board[i] = m.board[i];
    BeginGameState();
    // ToggleRotation flips it: the own colour ends at the bottom.
    BoardView.rotated = GameState.ownSide == WHITE;
    ToggleRotation();
    ClientGameStarts();

    ForgetUndoPoint();
    SetAgreedClocks(0, 0);

    StopClockTimer();
    MoveListClear();
    StartClockTimer();
}

void ApplyLoadGame(const uint8_t* header, const uint8_t* block, size_t blockBytes) {
    if (!LoadedGameIsValid(header, blockBytes)) {
        GameMessage("Ignored an invalid game from the peer.");
        return;
    }
    InstallLoadedGame(header, block, blockBytes, true);
    GameMessage("Your server has loaded an existing game.");
    ClientGameStarts();
    ForgetUndoPoint();
    RepaintMainWindow();
    GameState.inGame = 1;
}

void ApplyChat(const uint8_t* msg) {
    // The text field may lack its NUL: take at most 999 characters of it.
    char text[1000] = {};
    const char* field = reinterpret_cast<const char*>(msg + HEADER_SIZE);
    memcpy(text, field, strnlen(field, sizeof text - 1));
    const uint32_t peer = OtherSide(GameState.ownSide);
    char line[LOG_LINE_SIZE];
    FormatChatEcho(line, sizeof line, peer == WHITE ? "white" : "black", text);
    AppendLog(line, peer, false);
}

void ApplyMessage(const uint8_t* msg) {
    switch (msg[0]) {
    case MSG_CHAT:
        ApplyChat(msg);
        break;
    case MSG_RESIGN:
        GameMessage("Remote side resigned !");
        GameMessage("1-0");
        GameState.inGame = 0;
        SetGameResult(GameState.ownSide == WHITE ? "1-0" : "0-1");
        break;
    case MSG_NEW_GAME_40_MOVES:
    case MSG_NEW_GAME_BLITZ:
    case MSG_NEW_GAME_NO_TIME:
        ApplyNewGame(msg);
        break;
    case MSG_MOVE:
        ApplyMove(msg);
        break;
    case MSG_CASTLE:
        ApplyCastle(msg);
        break;
    case MSG_ADD_SECONDS: {
        const AddSecondsMessage m = DecodeAddSeconds(msg);
        GameMessage("Your opponent added seconds to your time.");
        GameState.whiteClock = m.whiteClock;
        GameState.blackClock = m.blackClock;
        break;
    }
    case MSG_DRAW_OFFER:
        HandleDrawOffer();
        break;
    case MSG_DRAW_ANSWER:
        HandleDrawAnswer(DecodeAnswer(msg));
        break;
    case MSG_TAKE_BACK_REQUEST:
        HandleTakeBackRequest();
        break;
    case MSG_TAKE_BACK_ANSWER:
        HandleTakeBackAnswer(DecodeAnswer(msg));
        break;
    default:
        break;
    }
}

}  // namespace

void ApplyWholeMessage(const uint8_t* message, const uint8_t* block, size_t blockBytes) {
    if (message[0] == MSG_LOAD_GAME)
        ApplyLoadGame(message, block, blockBytes);
    else
        ApplyMessage(message);
}

namespace {

// The peer is gone between two messages (or sent something that cannot be
// framed): the game stops, the program stays open.
// The title must not go on naming a peer that is gone.
constexpr const char* NOT_CONNECTED_TITLE = "Korvax Chess , not connected";

void ConnectionEnded() {
    RunOnUiThread([] {
        GameMessage("Connection is terminated !");
        GameState.inGame = 0;
        Connection.connected = 0;
        SetMainWindowTitle(NOT_CONNECTED_TITLE);
    });
}

// The connection broke inside a message: the program closes.
void ConnectionBrokenInMessage() {
    // This PC gave the connection up itself (the peer stopped reading): no break of the peer's.
    if (SendGaveUp()) {
        ConnectionEnded();
        return;
    }
    RunOnUiThread([] {
        GameMessage("Connection is terminated !");
        SetMainWindowTitle(NOT_CONNECTED_TITLE);
    });
    PostToUiThread([] { CloseMainWindow(); });
}

// ------------------------------------------------------------------ reading (receive thread)

// 1 a byte was read, 0 the peer closed or the read failed.
int ReadTypeByte(int socket, uint8_t* type) {
    for (;;) {
        const ssize_t n = recv(socket, type, 1, 0);
        if (n == 1) return 1;
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

bool ReadExactly(int socket, uint8_t* buffer, size_t length) {
    size_t got = 0;
    while (got < length) {
        const ssize_t n = recv(socket, buffer + got, length - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

void ReceiveLoop() {
    const int socket = Connection.peerSocket;
    {
        char address[sizeof Connection.peerAddressText] = {};
        in_addr a{};
        a.s_addr = Connection.peerAddress;
        inet_ntop(AF_INET, &a, address, sizeof address);
        if (Connection.peerAddressText[0]) snprintf(address, sizeof address, "%s", Connection.peerAddressText);
        char title[LOG_LINE_SIZE] = {};
        snprintf(title, sizeof title, "Korvax Chess connected to %s:%u", address,
                 static_cast<unsigned>(Connection.peerPort));
        const std::string titleText = title;
        RunOnUiThread([&titleText] {
            SetMainWindowTitle(titleText.c_str());
            Connection.connected = 1;
        });
    }

    std::vector<uint8_t> message;
    for (;;) {
        uint8_t type = 0;
        if (!ReadTypeByte(socket, &type)) {
            ConnectionEnded();
            return;
        }
        const size_t size = MessageSize(type);
        if (size == 0) {
            // No size is known for it, so the stream cannot be followed any more.
            ConnectionEnded();
            return;
        }
        message.assign(size, 0);
        message[0] = type;
        if (!ReadExactly(socket, message.data() + 1, size - 1)) {
            ConnectionBrokenInMessage();
            return;
        }
        if (type == MSG_LOAD_GAME) {
            const uint32_t blockBytes = GetU32(message.data(), 368);
            if (blockBytes > MAX_MOVE_LIST_BYTES) {
                // Too large to skip safely: the stream cannot be followed.
                ConnectionEnded();
                return;
            }
            std::vector<uint8_t> block(static_cast<size_t>(blockBytes) + 10, 0);
            if (RecvAll(socket, block.data(), blockBytes, 0) != static_cast<long>(blockBytes)) {
                ConnectionBrokenInMessage();
                return;
            }
            RunOnUiThread([&] { ApplyWholeMessage(message.data(), block.data(), blockBytes); });
            continue;
        }
        RunOnUiThread([&] { ApplyWholeMessage(message.data(), nullptr, 0); });
    }
}

void ReceiveThread() {
    ReceiveLoop();
    std::lock_guard<std::mutex> lock(threadsMutex);
    --threadsRunning;
    threadsCv.notify_all();
}

}  // namespace

void StartReceiveThread() {
    ForgetSendStall();
    {
        std::lock_guard<std::mutex> lock(threadsMutex);
        ++threadsRunning;
    }
    // Default stack: a few kilobytes would not hold the message buffers and the probes.
    std::thread(ReceiveThread).detach();
}

bool JoinReceiveThreadForTests(int timeoutMs, const std::function<void()>& whileWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(threadsMutex);
    for (;;) {
        if (threadsRunning == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        } else {
            threadsCv.wait_until(lock, deadline);
        }
    }
}
