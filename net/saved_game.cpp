// .chess files: the load message's 372 bytes followed by the move list block.
#include "net/saved_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/peer.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "rules/pgn.h"
#include "view/move_list.h"

namespace {

constexpr size_t FILE_NAME_SIZE = 1000;

void ShowMessage(const char* text) {
    ShowBox("Message", text);
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

// Writes beside the target and renames over it, so that a failed save leaves
// whatever file was there as it was.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    static std::atomic<unsigned> serial{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + ".chess-save-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool ReadRegularFile(const char* path, size_t limit, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    bytes.assign(std::min(limit, static_cast<size_t>(std::max<off_t>(info.st_size, 0)) + 1), 0);
    size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= limit) break;
            bytes.resize(std::min(limit, bytes.size() * 2));
        }
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    bytes.resize(got);
    return ok;
}

std::vector<uint8_t> EncodeSavedGame(const GameStateRecord& state, const std::vector<std::array<std::string, 3>>& rows) {
    LoadGameHeader h;
    std::copy(std::begin(state.board), std::end(state.board), h.board);
    h.sideToMove = state.sideToMove;
    h.saverColour = state.ownSide;
    h.whiteMinutes = state.whiteMinutes;
    h.blackMinutes = state.blackMinutes;
    h.whiteMoveCount = state.whiteMoveCount;
    h.blackMoveCount = state.blackMoveCount;
    h.whiteClock = state.whiteClock;
    h.blackClock = state.blackClock;
    h.kingMoved = state.kingMoved;
    h.rookMovedCol0 = state.rookMovedCol0;
    h.rookMovedCol7 = state.rookMovedCol7;
    h.incrementSeconds = state.incrementSeconds;
    h.moveListBytes = static_cast<uint32_t>(MOVE_LIST_ROW_SIZE * rows.size());

    std::vector<uint8_t> bytes;
    EncodeLoadGameHeader(h, bytes);
    bytes.resize(LOAD_GAME_SIZE + h.moveListBytes, 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 3; ++c) {
            // The first 10 bytes; a shorter text keeps its NUL from the zero fill.
            const std::string& text = rows[r][c];
            const size_t n = std::min(text.size(), MOVE_LIST_FIELD_SIZE);
            memcpy(bytes.data() + LOAD_GAME_SIZE + MOVE_LIST_ROW_SIZE * r + MOVE_LIST_FIELD_SIZE * c, text.data(), n);
        }
    return bytes;
}

void SaveGame() {
    const std::vector<uint8_t> bytes = EncodeSavedGame(GameState, MoveListRows());
    char path[FILE_NAME_SIZE] = {};
    if (!ChooseSaveFile(path, sizeof path)) return;
    if (!WriteFileReplacing(path, bytes)) ShowMessage("Could not save game !");
}

bool LoadedGameIsValid(const uint8_t* header, size_t blockBytes) {
    if (header == nullptr) return false;
    const LoadGameHeader h = DecodeLoadGameHeader(header);
    if (h.moveListBytes > MAX_MOVE_LIST_BYTES || h.moveListBytes != blockBytes) return false;
    for (int32_t cell : h.board)
        if (cell < EMPTY || cell > B_KING) return false;
    return h.sideToMove <= BLACK && h.saverColour <= BLACK && h.whiteMoveCount <= MAX_MOVE_COUNT &&
           h.blackMoveCount <= MAX_MOVE_COUNT;
}

void InstallLoadedGame(const uint8_t* header, const uint8_t* block, size_t blockBytes, bool asClient) {
    const LoadGameHeader h = DecodeLoadGameHeader(header);
    ++GameState.gameSerial;
    std::copy(std::begin(h.board), std::end(h.board), GameState.board);
    GameState.sideToMove = h.sideToMove;
    GameState.ownSide = asClient ? OtherSide(h.saverColour) : h.saverColour;
    GameState.whiteMinutes = h.whiteMinutes;
    GameState.blackMinutes = h.blackMinutes;
    GameState.whiteMoveCount = h.whiteMoveCount;
    GameState.blackMoveCount = h.blackMoveCount;
    GameState.whiteClock = h.whiteClock;
    GameState.blackClock = h.blackClock;
    if (asClient) {
        // The file's flags are the saver's, and the server plays the saver's
        // colour: the client reads its own from where its pieces stand.
        const int home = GameState.ownSide == WHITE ? 0 : 7;
        const int32_t king = GameState.ownSide == WHITE ? W_KING : B_KING;
        const int32_t rook = GameState.ownSide == WHITE ? W_ROOK : B_ROOK;
        GameState.kingMoved = GameState.board[CellIndex(home, 4)] != king;
        GameState.rookMovedCol0 = GameState.board[CellIndex(home, 0)] != rook;
        GameState.rookMovedCol7 = GameState.board[CellIndex(home, 7)] != rook;
    } else {
        GameState.kingMoved = h.kingMoved;
        GameState.rookMovedCol0 = h.rookMovedCol0;
        GameState.rookMovedCol7 = h.rookMovedCol7;
    }
    GameState.incrementSeconds = h.incrementSeconds;
    // The file does not say which pawn may be taken en passant, nor which
    // move led here; the old game's square and marker mean nothing now.
    GameState.enPassant = NO_SQUARE;
    for (int32_t& v : GameState.lastMove) v = 0;
    ForgetUndoPoint();
    ForgetGameStart();
    StartPeerTurns(GameState.sideToMove);
    // Both PCs take these same values, so a take-back of the first move after
    // the load comes back to them.
    SetAgreedClocks(h.whiteClock, h.blackClock);

    MoveListClear();
    const size_t rows = block == nullptr ? 0 : blockBytes / MOVE_LIST_ROW_SIZE;
    for (size_t r = 0; r < rows; ++r) {
        char texts[3][MOVE_LIST_FIELD_SIZE + 2] = {};
        for (int c = 0; c < 3; ++c)
            memcpy(texts[c], block + MOVE_LIST_ROW_SIZE * r + MOVE_LIST_FIELD_SIZE * c, MOVE_LIST_FIELD_SIZE);
        const int row = static_cast<int>(r);
        MoveListInsertRow(row, texts[0]);
        MoveListSetCell(row, 1, texts[1]);
        MoveListSetCell(row, 2, texts[2]);
    }
}

bool LoadRefused() {
    if (Connection.connected.load() && Connection.role != ROLE_SERVER) {
        ShowMessage("You have not the right to load a new game ; The server must do so.");
        return true;
    }
    return false;
}

void InstallAndSendGame(const std::vector<uint8_t>& bytes) {
    if (Connection.connected.load()) CountPeerMovesOnTheirWay();
    InstallLoadedGame(bytes.data(), bytes.data() + LOAD_GAME_SIZE, bytes.size() - LOAD_GAME_SIZE, false);
    // Header and block in one call: nothing may come between them on the wire.
    SendToPeer(bytes.data(), bytes.size());
    RepaintMainWindow();
}

void LoadGame() {
    if (LoadRefused()) return;
    char path[FILE_NAME_SIZE] = {};
    if (!ChooseOpenFile(path, sizeof path)) return;

    // One byte more than the largest game that could be accepted, so that an
    // oversized file shows as such.
    std::vector<uint8_t> bytes;
    if (!ReadRegularFile(path, LOAD_GAME_SIZE + MAX_MOVE_LIST_BYTES + 1, bytes) || !LoadGameBytes(bytes))
        ShowMessage("Could not open game !");
}

bool LoadGameBytes(const std::vector<uint8_t>& bytes) {
    // The file is the load message as it goes to the peer: its type byte
    // must be that message's, or the peer would read a different message.
    if (bytes.size() < LOAD_GAME_SIZE || bytes[0] != MSG_LOAD_GAME ||
        !LoadedGameIsValid(bytes.data(), bytes.size() - LOAD_GAME_SIZE))
        return false;
    InstallAndSendGame(bytes);
    return true;
}
