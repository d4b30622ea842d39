// The PGN and FEN commands: export of a played game, import as a load on
// the server, their boxes, and the FEN clipboard commands of edit mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/board_commands.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "net/connection.h"
#include "net/pgn_file.h"
#include "net/requests.h"
#include "net/saved_game.h"
#include "net/wire.h"
#include "rules/fen.h"
#include "rules/pgn.h"
#include "support/local_move_fixture.h"
#include "view/board_view.h"
#include "view/move_list.h"

namespace {

// Reads the whole file in binary mode, so exported line ends compare byte for byte. If the file
// cannot be opened, the stream reads nothing and the result is empty.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of this statement, so the file is complete
// before the import command opens it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Joins the three cells of each move-list row as "number|white|black", so a whole list compares
// with one EXPECT_EQ.
std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const auto& row : MoveListRows()) rows.push_back(row[0] + "|" + row[1] + "|" + row[2]);
    return rows;
}

// Snapshot followed by the move-list rows, one per line. The failed-import and refused-paste cases
// compare this before and after to show that nothing changed.
std::string WholeState() {
    std::string s = Snapshot();
    for (const std::string& row : Rows()) s += "\n" + row;
    return s;
}

class PgnFileTest : public LocalMoveFixture {
protected:
    // Each test starts as an unconnected server outside edit mode with an empty move list. The
    // server role matters because a connected client's import is refused before any dialog opens.
    void SetUp() override {
        LocalMoveFixture::SetUp();
        Connection.connected = 0;
        Connection.role = ROLE_SERVER;
        EditMode = false;
        MoveListClear();
    }
    // The connection and edit-mode flags are globals, so they are put back before the base fixture
    // tears down and cannot carry into the next test.
    void TearDown() override {
        Connection.connected = 0;
        EditMode = false;
        LocalMoveFixture::TearDown();
    }

    // A new game from the start position, then moves by both players on this PC.
    static void Play(const std::vector<std::pair<const char*, const char*>>& moves, const char* placement = nullptr) {
        // The placement is set before BeginGameState, so the game begins from it; the second test
        // shows that such a start is exported as a FEN tag.
        ResetBoard();
        if (placement) SetBoardFromFen(placement);
        BeginGameState();
        GameState.inGame = 1;
        for (auto [from, to] : moves) {
            // Making the mover's side the own side before each move lets UserMove play both
            // colours from this one PC. A failing ASSERT returns only from this helper, not from
            // the test.
            GameState.ownSide = GameState.sideToMove;
            ASSERT_TRUE(UserMove(from, to)) << from << to;
        }
    }

    // The queued name is the answer the fake file dialog gives with true, so the command reads
    // game.pgn without any user input.
    void Import(const std::string& text) {
        WriteText("game.pgn", text);
        FakeQueueFileName(true, "game.pgn");
        MainWindowCommand(CMD_IMPORT_PGN);
    }

    // Export goes through the same dialog path with out.pgn and returns what was written; an
    // export that writes nothing gives an empty string.
    std::string Export() {
        FakeQueueFileName(true, "out.pgn");
        MainWindowCommand(CMD_EXPORT_PGN);
        return ReadText("out.pgn");
    }
};

TEST_F(PgnFileTest, PlayedGameExportsImportsOnTheServerAndReachesTheClient) {
    // Twelve plies make six move-list rows; castling, captures and two checks bring O-O, x and +
    // into the movetext.
    Play({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}, {"g8", "f6"}, {"e1", "g1"},
          {"f6", "e4"}, {"c4", "f7"}, {"e8", "f7"}, {"f3", "e5"}, {"c6", "e5"}});
    // The server takes white here, so the client installed from its message later becomes black.
    GameState.ownSide = WHITE;
    const std::vector<std::string> rows = Rows();
    const std::string pgn = Export();
    // An unfinished game exports the result "*", both in the tag and after the last move.
    EXPECT_NE(pgn.find("[Result \"*\"]"), std::string::npos);
    EXPECT_NE(pgn.find("\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O Nxe4 5. Bxf7+ Kxf7 6. Nxe5+ Nxe5 *\n"),
              std::string::npos)
        << pgn;
    // A game from the standard start carries no FEN tag.
    EXPECT_EQ(pgn.find("FEN"), std::string::npos);

    // a new pair: the server imports, and sends the client one load message
    ClearGameState();
    ResetBoard();
    MoveListClear();
    sent.clear();
    // Connected as server, so the import must also send the load message to the client.
    Connection.connected = 1;
    Import(pgn);
    EXPECT_TRUE(FakeBoxes().empty());
    // The imported game gives the same rows as the played game, and re-exporting it gives the same
    // text: a full round trip.
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(BoardFen(), "r1bq1b1r/pppp1kpp/8/4n3/4n3/8/PPPP1PPP/RNBQ1RK1");
    EXPECT_EQ(GameState.sideToMove, WHITE);
    EXPECT_EQ(GameState.whiteMoveCount, 6u);
    EXPECT_EQ(GameState.blackMoveCount, 6u);
    EXPECT_EQ(Export(), pgn);
    // One load message is sent: its fixed part plus one fixed-size row for each move-list row,
    // here 6.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0][0], MSG_LOAD_GAME);
    EXPECT_EQ(sent[0].size(), LOAD_GAME_SIZE + 6 * MOVE_LIST_ROW_SIZE);

    // the client takes the message as any load; its export finds the moves from the start
    const std::vector<uint8_t> message = sent[0];
    ClearGameState();
    MoveListClear();
    // The length passed is the move-list part alone, the total minus LOAD_GAME_SIZE.
    ASSERT_TRUE(LoadedGameIsValid(message.data(), message.size() - LOAD_GAME_SIZE));
    // Installed with true, the client's export reproduces the server's movetext. The next test
    // installs with false a game that did not start from the initial position and gets only the
    // position.
    InstallLoadedGame(message.data(), message.data() + LOAD_GAME_SIZE, message.size() - LOAD_GAME_SIZE, true);
    EXPECT_EQ(Rows(), rows);
    // The client takes the side opposite the server's white.
    EXPECT_EQ(GameState.ownSide, BLACK);
    EXPECT_EQ(Export(), pgn);
}

TEST_F(PgnFileTest, GameFromAnotherPositionKeepsItsStartAndResult) {
    // Rooks at home and the queens moved off d1 and d8 allow both castlings and Rad1. The
    // placement has no side or castling fields.
    Play({{"e1", "g1"}, {"e8", "c8"}, {"a1", "d1"}}, "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R");
    // Accepting a draw ends the game, so the exported result becomes 1/2-1/2.
    HandleDrawAnswer(true);
    const std::string pgn = Export();
    // A non-standard start adds SetUp and a full six-field FEN: white to move, all four castling
    // rights, counters 0 and 1.
    EXPECT_NE(pgn.find("[Result \"1/2-1/2\"]\n[SetUp \"1\"]\n[FEN \"r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq - 0 1\"]"),
              std::string::npos)
        << pgn;
    // The move is Rad1, not Rd1, because after O-O the f1 rook can also reach d1 across the empty
    // e1, so the a1 rook's file is named.
    EXPECT_NE(pgn.find("1. O-O O-O-O 2. Rad1 1/2-1/2\n"), std::string::npos) << pgn;

    // imported on the server it exports the same moves; a loaded game of
    // unknown start that the initial position does not explain is the position alone
    Import(pgn);
    // After the import the same moves come back, but the movetext ends in "*" rather than the
    // draw.
    EXPECT_NE(Export().find("1. O-O O-O-O 2. Rad1 *\n"), std::string::npos);
    // The current game is re-encoded as a saved game and installed with false. The export then
    // carries only the current position (black to move at move 2, no castling rights) and an empty
    // movetext.
    const std::vector<uint8_t> saved = EncodeSavedGame(GameState, MoveListRows());
    InstallLoadedGame(saved.data(), saved.data() + LOAD_GAME_SIZE, saved.size() - LOAD_GAME_SIZE, false);
    const std::string alone = Export();
    EXPECT_NE(alone.find("[FEN \"2kr3r/pppq1ppp/8/8/8/8/PPPQ1PPP/3R1RK1 b - - 0 2\"]\n\n*\n"), std::string::npos)
        << alone;
}

TEST_F(PgnFileTest, BadFilesShowTheirBoxAndChangeNothing) {
    // Two moves are played, so the state that must survive each failure is a real game.
    Play({{"d2", "d4"}, {"d7", "d5"}});
    // sent is cleared, so any message a failed import sent would show.
    sent.clear();
    const std::string before = WholeState();
    // a good game, but more than the 4 MB any PGN file of ours may hold
    {
        // A valid movetext is padded with spaces to 4 194 305 bytes, one over 4 MiB, so only its
        // size can get it rejected.
        std::string huge = "1. e4 e5 *";
        huge.resize(4 * 1024 * 1024 + 1, ' ');
        FILE* f = fopen("huge.pgn", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(huge.data(), 1, huge.size(), f), huge.size());
        fclose(f);
    }
    // In the first case 2... Nh6 leaves the check from h5 standing, since f7 is empty after f6.
    // The last three files fail to open: one does not exist, one is a directory and one is too
    // large.
    struct Case {
        const char* pgn;    // null: the file named below, as it is
        const char* file;
        const char* box;
    } cases[] = {
        {"1. e4 f6 2. Qh5+ Nh6 3. d4 *", nullptr, "Cannot import the PGN game : move 2... Nh6 is not legal !"},
        {"1. e4 e5 2. Qh5 Qh4 3. Qxh7 {", nullptr, "Cannot import the PGN game : the comment at move 3... is not closed !"},
        {nullptr, "missing.pgn", "Could not open PGN file !"},
        {nullptr, ".", "Could not open PGN file !"},
        {nullptr, "huge.pgn", "Could not open PGN file !"},
    };
    for (const Case& c : cases) {
        // Counting boxes per case makes each failure show exactly one new box.
        const size_t boxes = FakeBoxes().size();
        if (c.pgn) {
            Import(c.pgn);
        } else {
            FakeQueueFileName(true, c.file);
            MainWindowCommand(CMD_IMPORT_PGN);
        }
        ASSERT_EQ(FakeBoxes().size(), boxes + 1) << c.box;
        EXPECT_EQ(FakeBoxes().back().title, "Message");
        EXPECT_EQ(FakeBoxes().back().text, c.box);
        // Whatever failed, the board, the state and the move list are as before, and nothing went
        // to the peer.
        EXPECT_EQ(WholeState(), before);
        EXPECT_TRUE(sent.empty());
    }
    // a connected client may not import, as it may not load; no dialog opens
    const size_t boxes = FakeBoxes().size();
    // No file name is queued, because the refusal comes before the dialog, with its own box.
    Connection.connected = 1;
    Connection.role = ROLE_CLIENT;
    MainWindowCommand(CMD_IMPORT_PGN);
    ASSERT_EQ(FakeBoxes().size(), boxes + 1);
    EXPECT_EQ(FakeBoxes().back().text, "You have not the right to load a new game ; The server must do so.");
    EXPECT_EQ(WholeState(), before);
    // a cancelled dialog does nothing
    Connection.role = ROLE_SERVER;
    // A dialog answered with false adds no box and changes nothing.
    FakeQueueFileName(false, "");
    MainWindowCommand(CMD_IMPORT_PGN);
    EXPECT_EQ(FakeBoxes().size(), boxes + 1);
    EXPECT_EQ(WholeState(), before);
}

TEST_F(PgnFileTest, FenCopyAnyTimePasteInEditModeOnly) {
    // After 1. e4 c5 it is white to move at move 2, with the halfmove counter at 0 after a pawn
    // move.
    Play({{"e2", "e4"}, {"c7", "c5"}});
    // Copying works during a game, unlike pasting.
    MainWindowCommand(CMD_COPY_FEN);
    EXPECT_EQ(ClipboardText(), "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");

    // The FEN is valid, but pasting during a game outside edit mode gives the refusal box and
    // changes nothing.
    FakeSetClipboard("4k3/8/8/8/3pP3/8/8/R3K2R b K e3 0 30");
    const std::string before = WholeState();
    MainWindowCommand(CMD_PASTE_FEN);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].title, "Chess");
    EXPECT_EQ(FakeBoxes()[0].text, "You must be in edit mode to do that !");
    EXPECT_EQ(WholeState(), before);

    // The game is turned off and edit mode on; FakeReset clears the recorded boxes, so the next
    // box is at index 0.
    GameState.inGame = 0;
    EditMode = true;
    FakeReset();
    // Seven fields is one more than the placement, the side and the four more fields a FEN may
    // have, so the paste is refused whole.
    FakeSetClipboard("4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra");
    const std::string editing = WholeState();
    MainWindowCommand(CMD_PASTE_FEN);
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].title, "Chess");
    EXPECT_EQ(FakeBoxes()[0].text,
              "The clipboard holds no usable FEN position :\r\nA FEN has a placement, the side to move and up to four "
              "more fields.");
    EXPECT_EQ(WholeState(), editing);

    // The same paste is made with each own side: black to move, only white's short-castling right,
    // and en passant on e3, which is row 2, column 4 counting from 0 at a1.
    for (uint32_t own : {WHITE, BLACK}) {
        GameState.ownSide = own;
        FakeReset();
        FakeSetClipboard("4k3/8/8/8/3pP3/8/8/R3K2R b K e3 0 30");
        MainWindowCommand(CMD_PASTE_FEN);
        EXPECT_TRUE(FakeBoxes().empty());
        EXPECT_EQ(BoardFen(), "4k3/8/8/8/3pP3/8/8/R3K2R");
        EXPECT_EQ(GameState.sideToMove, BLACK);
        EXPECT_EQ(GameState.enPassant.row, 2);
        EXPECT_EQ(GameState.enPassant.col, 4);
        // the own side's rights go into the flags: white keeps O-O only, black has none
        EXPECT_EQ(GameState.kingMoved, own == WHITE ? 0 : 1);
        EXPECT_EQ(GameState.rookMovedCol7, own == WHITE ? 0 : 1);
        EXPECT_EQ(GameState.rookMovedCol0, 1);
        // Copying back does not echo the paste. The move number comes back as 1, and the castling
        // field is K with own side white but KQ with own side black.
        MainWindowCommand(CMD_COPY_FEN);
        EXPECT_EQ(ClipboardText(), own == WHITE ? "4k3/8/8/8/3pP3/8/8/R3K2R b K e3 0 1" : "4k3/8/8/8/3pP3/8/8/R3K2R b KQ e3 0 1");
    }
}

TEST_F(PgnFileTest, ShowCoordinatesIsRememberedAndDrawsFilesAndRanksAtTheEdge) {
    // Deleting the settings file and resetting the record gives the defaults, where coordinates
    // are off.
    std::remove(SETTINGS_FILE);
    Settings = SettingsRecord();
    FakeSetClientSize(1000, 700);   // squares of 87 x 83
    ResetBoard();
    for (bool rotated : {false, true}) {
        BoardView.rotated = rotated;
        FakeClearPaintOps();
        PaintBoard();
        // rfind(prefix, 0) == 0 is a starts-with test: no paint op may begin with "text" in either
        // orientation.
        for (const std::string& op : FakePaintOps()) EXPECT_NE(op.rfind("text", 0), 0u) << "off by default";
    }
    // The command toggles the setting, checks the menu item and writes coords=1 under General.
    // Clearing the value in memory and reloading shows that it is read back.
    MainWindowCommand(CMD_SHOW_COORDINATES);
    EXPECT_TRUE(Settings.showCoordinates);
    EXPECT_TRUE(MenuItemChecked(CMD_SHOW_COORDINATES));
    uint32_t stored = 0;
    ASSERT_TRUE(ReadSettingValue(SETTINGS_FILE, "General", "coords", &stored));
    EXPECT_EQ(stored, 1u);
    Settings.showCoordinates = false;
    LoadSettings();
    EXPECT_TRUE(Settings.showCoordinates);

    // The colours are written as decimal numbers, the form they take in the recorded paint ops.
    const std::string light = std::to_string(static_cast<long>(Settings.whiteBoxColor));
    const std::string dark = std::to_string(static_cast<long>(Settings.blackBoxColor));
    // Each op is text, the label, a rectangle inset 2 pixels inside its square, the colour, 16,
    // and then 1 for a file letter or 0 for a rank. For a1 unrotated this gives left 0+2=2, top
    // 7×83+2=583, right 87−2=85 and bottom 8×83−2=662; h1's left is 7×87+2=611. Each label takes
    // the other square colour.
    struct Case {
        bool rotated;
        const char* text;
        std::string op;
    } cases[] = {
        // a1 is dark: its "a" and "1" in the light colour; file letters bottom right, ranks top left
        {false, "a", "text a 2 583 85 662 " + light + " 16 1"},
        {false, "h", "text h 611 583 694 662 " + dark + " 16 1"},
        {false, "1", "text 1 2 583 85 662 " + light + " 16 0"},
        {false, "8", "text 8 2 2 85 81 " + dark + " 16 0"},
        {true, "h", "text h 2 583 85 662 " + light + " 16 1"},
        {true, "a", "text a 611 583 694 662 " + dark + " 16 1"},
        {true, "8", "text 8 2 583 85 662 " + light + " 16 0"},
        {true, "1", "text 1 2 2 85 81 " + dark + " 16 0"},
    };
    for (const Case& c : cases) {
        BoardView.rotated = c.rotated;
        FakeClearPaintOps();
        PaintBoard();
        int texts = 0;
        bool found = false;
        for (const std::string& op : FakePaintOps())
            if (op.rfind("text", 0) == 0) {
                ++texts;
                found = found || op == c.op;
            }
        // Eight file letters and eight rank numbers make 16 text ops per paint, rotated or not.
        EXPECT_EQ(texts, 16);
        EXPECT_TRUE(found) << c.op;
    }
    // Toggling again unchecks the item and stores 0. The file and the record are then reset for
    // later tests.
    MainWindowCommand(CMD_SHOW_COORDINATES);
    EXPECT_FALSE(MenuItemChecked(CMD_SHOW_COORDINATES));
    ASSERT_TRUE(ReadSettingValue(SETTINGS_FILE, "General", "coords", &stored));
    EXPECT_EQ(stored, 0u);
    BoardView.rotated = false;
    std::remove(SETTINGS_FILE);
    Settings = SettingsRecord();
}

}  // namespace
