// PGN files: export from the move list, import as a load.
#include "net/pgn_file.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "net/saved_game.h"
#include "platform/platform.h"
#include "rules/pgn.h"
#include "view/move_list.h"

namespace {

constexpr size_t FILE_NAME_SIZE = 1000;
// Far more than the longest game the move list can hold, with comments.
constexpr size_t MAX_PGN_BYTES = 4 * 1024 * 1024;

std::string Today() {
    const time_t now = time(nullptr);
    struct tm parts {};
    char text[16] = "????.??.??";
    if (localtime_r(&now, &parts) != nullptr) strftime(text, sizeof text, "%Y.%m.%d", &parts);
    return text;
}

// The load message for the replayed game: the final position with this PC's
// colour, counters that keep each turn's two moves on one row, and the
// program's own move texts.
std::vector<uint8_t> ImportedGameBytes(const PgnImport& game) {
    // Starts from the current GameState so the fields not set here keep their values. The castling
    // flags come only from this PC's colour: with castle[own][0] false, rookMovedCol7 is set, and
    // with both false, kingMoved is set too.
    GameStateRecord state = GameState;
    std::copy(std::begin(game.final.board), std::end(game.final.board), state.board);
    state.sideToMove = game.final.sideToMove;
    const uint32_t own = state.ownSide == BLACK ? BLACK : WHITE;
    state.kingMoved = !game.final.castle[own][0] && !game.final.castle[own][1];
    state.rookMovedCol7 = !game.final.castle[own][0];
    state.rookMovedCol0 = !game.final.castle[own][1];
    state.whiteClock = 0;
    state.blackClock = 0;

    std::vector<std::array<std::string, 3>> rows;
    // With black to move first, the first counter starts at 1, so black's first move lands on row
    // 1 and white's reply gets number 2, which opens row 2.
    uint32_t counts[2] = {game.start.sideToMove == BLACK ? 1u : 0u, 0};
    uint32_t side = game.start.sideToMove;
    for (const std::string& text : game.programTexts) {
        const uint32_t number = ++counts[side];
        // A row is added whenever a side's count passes the rows so far, numbered as text from
        // rows.size()+1.
        if (number > rows.size()) rows.push_back({std::to_string(rows.size() + 1), "", ""});
        rows[number - 1][side == WHITE ? 1 : 2] = text;
        side = OtherSide(side);
    }
    state.whiteMoveCount = counts[WHITE];
    state.blackMoveCount = counts[BLACK];
    return EncodeSavedGame(state, rows);
}

}  // namespace

std::string CurrentGamePgn(const std::string& date) {
    std::vector<std::string> texts;
    // Non-empty cells of columns 1 and 2 are taken row by row, white before black.
    for (const auto& row : MoveListRows())
        for (size_t c = 1; c < 3; ++c)
            if (!row[c].empty()) texts.push_back(row[c]);

    ChessPosition start;
    const bool known = GameStartKnown(&start);
    if (!known) start = InitialPosition();   // a loaded game: most begin there
    ChessPosition p = start;
    std::vector<PlyMove> moves;
    bool replayed = true;
    for (const std::string& text : texts) {
        PlyMove m;
        if (!ParseProgramMoveText(p, text, m)) {
            replayed = false;
            break;
        }
        moves.push_back(m);
        p = AfterMove(p, m);
    }
    const ChessPosition now = PositionFromGame();
    // Falls back to the current position with no moves when a text does not parse, or when the
    // start was guessed and the replay does not reach the current placement.
    if (!replayed || (!known && !SamePlacement(p, now))) {
        start = now;
        moves.clear();
    }
    PgnTags tags;
    tags.date = date;
    tags.result = GameResult();
    return WritePgn(start, moves, tags);
}

void ExportPgnFile() {
    const std::string text = CurrentGamePgn(Today());
    char path[FILE_NAME_SIZE] = {};
    // Cancelling the save dialog returns without a box.
    if (!ChoosePgnSaveFile(path, sizeof path)) return;
    if (!WriteFileReplacing(path, std::vector<uint8_t>(text.begin(), text.end())))
        ShowBox("Message", "Could not save PGN file !");
}

void ImportPgnFile() {
    // A refused load stops before the file dialog opens.
    if (LoadRefused()) return;
    char path[FILE_NAME_SIZE] = {};
    if (!ChoosePgnOpenFile(path, sizeof path)) return;
    std::vector<uint8_t> bytes;
    // Reading one byte past the limit lets an oversized file show up as too big and be refused.
    if (!ReadRegularFile(path, MAX_PGN_BYTES + 1, bytes) || bytes.size() > MAX_PGN_BYTES) {
        ShowBox("Message", "Could not open PGN file !");
        return;
    }
    const PgnImport game = ImportPgn(std::string(bytes.begin(), bytes.end()));
    if (!game.ok) {
        ShowBox("Message", game.error.c_str());
        return;
    }
    // The game is installed and sent before its start position is recorded.
    InstallAndSendGame(ImportedGameBytes(game));
    SetGameStart(game.start);
}
