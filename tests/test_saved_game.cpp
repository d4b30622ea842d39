// Saved game files: the bytes written, the round trip, refusals of files
// that are not sound, and what goes to the peer.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/peer.h"
#include "net/saved_game.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "support/test_support.h"
#include "view/board_view.h"
#include "view/clocks.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::vector<std::string>>;

// Reads the whole file as bytes, so saved files can be compared byte for byte.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so a shorter case written over bad.chess or case.chess leaves none of the
// earlier, longer bytes behind.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Rebuilds the move list from rows of exactly three strings: the number cell, white's move and
// black's move.
void SetMoveList(const Rows& rows) {
    MoveListClear();
    for (size_t r = 0; r < rows.size(); ++r) {
        MoveListInsertRow(static_cast<int>(r), rows[r][0].c_str());
        MoveListSetCell(static_cast<int>(r), 1, rows[r][1].c_str());
        MoveListSetCell(static_cast<int>(r), 2, rows[r][2].c_str());
    }
}

// Reads each row back as its three cells, in the same form SetMoveList takes, so the two compare
// directly.
Rows MoveListRows() {
    Rows rows;
    for (int r = 0; r < MoveListRowCount(); ++r) rows.push_back({MoveListCell(r, 0), MoveListCell(r, 1), MoveListCell(r, 2)});
    return rows;
}

// Every field of GameState, so that "nothing changed" can be compared whole.
std::string Describe(const GameStateRecord& g) {
    std::ostringstream s;
    for (int32_t cell : g.board) s << cell << ',';
    // Unary plus promotes the fields it is applied to into int, so a char-typed field prints as a
    // number rather than as a character.
    s << "|from " << g.moveFrom.row << g.moveFrom.col << " to " << g.moveTo.row << g.moveTo.col << " ep "
      << g.enPassant.row << g.enPassant.col << "|in " << +g.inGame << " stm " << g.sideToMove << " own "
      << g.ownSide << " ga " << +g.giveaway << " km " << +g.kingMoved << ' ' << +g.rookMovedCol0 << ' '
      << +g.rookMovedCol7 << " mc " << g.whiteMoveCount << ' ' << g.blackMoveCount << " last " << g.lastMove[0]
      << g.lastMove[1] << g.lastMove[2] << g.lastMove[3] << " tc " << +g.blitz << +g.noTime << ' '
      << g.whiteMinutes << ' ' << g.blackMinutes << ' ' << g.incrementSeconds << " clk " << g.whiteClock << ' '
      << g.blackClock;
    return s.str();
}

// Each test gets a fresh fake platform, a cleared game and board, a disconnected server role, a
// peer sink that records each send in sent, and a new temporary folder, so no test sees another's
// boxes, sends or files.
class SavedGameTest : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<Bytes> sent;

    void SetUp() override {
        FakeReset();
        ClearGameState();
        ResetBoard();
        Connection.connected = 0;
        Connection.role = ROLE_SERVER;
        // The sink captures this fixture, and TearDown clears it so that no later send reaches a
        // destroyed fixture.
        SetPeerSink([this](const uint8_t* p, size_t n) { sent.emplace_back(p, p + n); });
        char pattern[] = "saved-game-test-XXXXXX";
        // mkdtemp fills in the XXXXXX in place and creates the folder under the working directory;
        // the path is then made absolute.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = fs::absolute(pattern);
    }

    void TearDown() override {
        SetPeerSink(nullptr);
        Connection.connected = 0;
        Connection.role = ROLE_SERVER;
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir, ec);
    }

    // Queues the path as the accepted answer of the fake file dialog, then saves. Passing false,
    // as CancelledDialogsDoNothing does, answers as a cancelled dialog instead.
    fs::path Save(const std::string& name) {
        const fs::path path = dir / name;
        FakeQueueFileName(true, path.string());
        SaveGame();
        return path;
    }

    void Load(const fs::path& path) {
        FakeQueueFileName(true, path.string());
        LoadGame();
    }

    std::set<std::string> FilesInDir() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }

    // A game in the middle: three moves made, distinct values in every field.
    void ThreeMovesPlayed() {
        // Black is to move after 1.e4 e5 2.Nf3, and two move list rows make a 60-byte block. Each
        // field gets a value unlike the others, so each offset check identifies one field.
        SetBoardFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
        GameState.board[CellIndex(8, 8)] = 7;   // outside the squares; travels as stored
        GameState.sideToMove = BLACK;
        GameState.ownSide = BLACK;
        GameState.whiteMinutes = 7;
        GameState.blackMinutes = 9;
        GameState.whiteMoveCount = 2;
        GameState.blackMoveCount = 1;
        GameState.whiteClock = 100;
        // The negative value lets the little-endian sign bytes be checked.
        GameState.blackClock = -5;
        GameState.kingMoved = 1;
        GameState.rookMovedCol0 = 0;
        GameState.rookMovedCol7 = 1;
        GameState.incrementSeconds = 3;
        SetMoveList({{"1", "e2-e4", "e7-e5"}, {"2", "Ng1-f3", ""}});
    }
};

TEST_F(SavedGameTest, FreshGameIsJustTheHeader) {
    const fs::path path = Save("new.chess");
    const Bytes bytes = ReadFile(path);
    // A fresh game has an empty move list, so the file is just the 372-byte header. It holds a
    // type byte, a four-byte length, 81 four-byte cells from offset 5, and further fields up to
    // the move list size at offset 368.
    ASSERT_EQ(bytes.size(), 372u);
    EXPECT_EQ(bytes[0], 5);
    // Bytes 1 to 4 hold 372, the header's size rather than the file's, and offset 368 holds the
    // move list size, here 0.
    EXPECT_EQ(GetU32(bytes.data(), 1), 372u);
    EXPECT_EQ(GetU32(bytes.data(), 368), 0u);
    // Cell n sits at 5 + 4n. In the start position, e1 holds the white king and d8 the black
    // queen.
    EXPECT_EQ(GetI32(bytes.data(), 5 + 4 * CellIndex(0, 4)), W_KING);
    EXPECT_EQ(GetI32(bytes.data(), 5 + 4 * CellIndex(7, 3)), B_QUEEN);
    EXPECT_TRUE(FakeBoxes().empty());
}

TEST_F(SavedGameTest, FieldsSitAtTheirOffsetsLittleEndian) {
    ThreeMovesPlayed();
    const Bytes bytes = ReadFile(Save("three.chess"));
    // The file is 432 bytes: the 372-byte header plus two move list rows of 30 bytes.
    ASSERT_EQ(bytes.size(), 432u);
    const Bytes expectHeadTail = {5, 0x74, 0x01, 0, 0};   // type, 372
    EXPECT_TRUE(std::equal(expectHeadTail.begin(), expectHeadTail.end(), bytes.begin()));
    // The expected values trace ThreeMovesPlayed. Offset 329 is the side to move and 333 the
    // saver's side (both black), 337 and 341 the minutes 7 and 9, 345 and 349 the move counts 2
    // and 1, 353 and 357 the clocks 100 and -5, 364 the increment 3, and 368 the block size 60.
    struct Field {
        size_t offset;
        uint32_t value;
    } fields[] = {
        {5 + 4 * 80, 7},          {329, 1},   {333, 1},   {337, 7},   {341, 9}, {345, 2},
        {349, 1},                 {353, 100}, {357, static_cast<uint32_t>(-5)}, {364, 3}, {368, 60},
        {static_cast<size_t>(5 + 4 * CellIndex(2, 5)), W_KNIGHT},
    };
    for (const Field& f : fields) EXPECT_EQ(GetU32(bytes.data(), f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(bytes[357], 0xFB);   // -5, low byte first
    EXPECT_EQ(bytes[360], 0xFF);
    // Bytes 361 to 363 are single bytes for kingMoved, rookMovedCol0 and rookMovedCol7 (1, 0, 1),
    // which leaves offset 364 for the four-byte increment.
    EXPECT_EQ(bytes[361], 1);
    EXPECT_EQ(bytes[362], 0);
    EXPECT_EQ(bytes[363], 1);

    // Each row is three zero-padded 10-byte cells: the number, white's text and black's text. Row
    // 1 starts at 372 + 30 = 402, and its empty black cell is ten zeros.
    const std::string row0(reinterpret_cast<const char*>(&bytes[372]), 30);
    EXPECT_EQ(row0, std::string("1\0\0\0\0\0\0\0\0\0e2-e4\0\0\0\0\0e7-e5\0\0\0\0\0", 30));
    const std::string row1(reinterpret_cast<const char*>(&bytes[402]), 30);
    EXPECT_EQ(row1, std::string("2\0\0\0\0\0\0\0\0\0Ng1-f3\0\0\0\0", 20) + std::string(10, '\0'));
}

TEST_F(SavedGameTest, SaveAndLoadRoundTripByteForByte) {
    ThreeMovesPlayed();
    const GameStateRecord saved = GameState;
    const fs::path first = Save("a.chess");

    // Another game entirely, with state the file does not hold.
    ClearGameState();
    ResetBoard();
    SetMoveList({{"1", "d2-d4", ""}});
    GameState.inGame = 1;
    GameState.blitz = 1;
    GameState.giveaway = 1;
    GameState.lastMove[0] = 1;
    GameState.lastMove[2] = 3;
    GameState.enPassant = {2, 3};
    // Board rotation and the running clock timer with its id belong to the view. The load must
    // keep them and must not start another timer.
    BoardView.rotated = true;
    StartClockTimer();
    const int timer = clockTimerId;
    // Set so the load can be seen to drop the undo record of the replaced game.
    LastMoveUndo.valid = true;
    const int repaints = FakeRepaintCount();

    Load(first);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(MoveListRows(), (Rows{{"1", "e2-e4", "e7-e5"}, {"2", "Ng1-f3", ""}}));
    GameStateRecord expected = saved;
    // inGame, blitz and giveaway are expected to keep the values they had before the load.
    expected.inGame = 1;
    expected.blitz = 1;
    expected.giveaway = 1;
    // no move led to the loaded position: the old marker goes
    for (int32_t& v : expected.lastMove) v = 0;
    expected.enPassant = NO_SQUARE;
    EXPECT_EQ(Describe(GameState), Describe(expected));
    EXPECT_TRUE(BoardView.rotated);
    EXPECT_EQ(clockTimerId, timer);
    EXPECT_EQ(RunningTimerCount(), 1);
    EXPECT_FALSE(LastMoveUndo.valid);
    EXPECT_GT(FakeRepaintCount(), repaints);

    const fs::path second = Save("b.chess");
    // Saving the loaded game must reproduce the first file exactly, which shows the load kept
    // everything the save writes.
    EXPECT_EQ(ReadFile(second), ReadFile(first));
    // Leaves no running timer or rotation behind for later tests.
    StopClockTimer();
    BoardView.rotated = false;
}

TEST_F(SavedGameTest, MoveTextsKeepTenCharacters) {
    SetMoveList({{"1", "abcdefghij", "abcdefghijk"}});
    const fs::path path = Save("long.chess");
    const Bytes bytes = ReadFile(path);
    // One row makes 372 + 30 = 402 bytes. The second cell starts at 382; "abcdefghij" fills its
    // ten bytes with no terminator, and the eleven-letter text is cut to ten.
    ASSERT_EQ(bytes.size(), 402u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[382]), 20), "abcdefghijabcdefghij");
    MoveListClear();
    Load(path);
    // Loading reads each cell as at most ten characters, even when no terminator follows.
    EXPECT_EQ(MoveListRows(), (Rows{{"1", "abcdefghij", "abcdefghij"}}));
}

TEST_F(SavedGameTest, NameWithoutExtensionIsUsedAsTyped) {
    Save("mygame");
    EXPECT_EQ(FilesInDir(), std::set<std::string>{"mygame"});
    EXPECT_EQ(ReadFile(dir / "mygame").size(), 372u);
}

TEST_F(SavedGameTest, SavingOverAnEarlierFileReplacesIt) {
    const fs::path path = Save("g.chess");
    ThreeMovesPlayed();
    Save("g.chess");
    // The earlier file is replaced without a confirmation box, and no other file is left in the
    // folder.
    EXPECT_EQ(ReadFile(path).size(), 432u);
    EXPECT_EQ(FilesInDir(), std::set<std::string>{"g.chess"});
    EXPECT_TRUE(FakeBoxes().empty());
}

TEST_F(SavedGameTest, CancelledDialogsDoNothing) {
    FakeQueueFileName(false, "");
    SaveGame();
    EXPECT_TRUE(FilesInDir().empty());
    const std::string before = Describe(GameState);
    FakeQueueFileName(false, "");
    LoadGame();
    EXPECT_EQ(Describe(GameState), before);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(FakeBoxes().empty());
}

TEST_F(SavedGameTest, SaveThatCannotBeCreatedShowsTheBox) {
    // The parent folder does not exist, so the file cannot be created. The box offers only OK, and
    // the folder stays empty.
    Save("no-such-folder/x.chess");
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].title, "Message");
    EXPECT_EQ(FakeBoxes()[0].text, "Could not save game !");
    EXPECT_EQ(FakeBoxes()[0].buttons, BOX_OK);
    EXPECT_EQ(FilesInDir(), std::set<std::string>{});
}

TEST_F(SavedGameTest, FailedRenameLeavesTheTargetAndNoLeftovers) {
    // A non-empty folder already sits at the target path, so the save cannot place a file there.
    // The folder and its contents must survive, with no other name appearing beside it.
    fs::create_directory(dir / "taken");
    WriteFile(dir / "taken" / "inside", {1, 2, 3});
    Save("taken");
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].text, "Could not save game !");
    EXPECT_EQ(FilesInDir(), std::set<std::string>{"taken"});
    EXPECT_EQ(ReadFile(dir / "taken" / "inside"), (Bytes{1, 2, 3}));
}

TEST_F(SavedGameTest, FailedWriteKeepsTheEarlierFileIntact) {
    const fs::path path = Save("keep.chess");
    const Bytes before = ReadFile(path);
    ASSERT_EQ(before.size(), 372u);
    ThreeMovesPlayed();
    // A child process whose files may not grow beyond 100 bytes: the write
    // itself fails part way.
    auto saveWithLimit = [&] {
        // Ignoring SIGXFSZ turns a write beyond the size limit into a failed write instead of
        // killing the process.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        // A 100-byte limit is below the 432-byte file, so the write fails part way through.
        limit.rlim_cur = limit.rlim_max = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        FakeQueueFileName(true, path.string());
        SaveGame();
        const bool shown = FakeBoxes().size() == 1 && FakeBoxes()[0].text == "Could not save game !" &&
                           FakeBoxes()[0].title == "Message";
        // _exit skips destructors and gtest teardown in the child, so the exit code alone carries
        // whether the box appeared.
        _exit(shown ? 0 : 1);
    };
    // EXPECT_EXIT runs the lambda in a child process, so the size limit and the ignored signal
    // never reach the test process.
    EXPECT_EXIT(saveWithLimit(), ::testing::ExitedWithCode(0), "");
    // The earlier 372-byte file must be untouched, with no partial file left beside it.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FilesInDir(), std::set<std::string>{"keep.chess"});
}

TEST_F(SavedGameTest, PeerGetsTheFileInOneMessage) {
    ThreeMovesPlayed();
    const fs::path path = Save("peer.chess");
    // Connected as server, the load sends the file to the peer as one send holding exactly the
    // file's bytes.
    Connection.connected = 1;
    Load(path);
    ASSERT_EQ(sent.size(), 1u) << "header and block in one send";
    EXPECT_EQ(sent[0], ReadFile(path));
}

TEST_F(SavedGameTest, LoadWithoutConnectionWorksLocally) {
    ThreeMovesPlayed();
    const fs::path path = Save("local.chess");
    ResetBoard();
    MoveListClear();
    SetPeerSink(nullptr);   // the real socket path, with no socket
    // A client without a connection may still load, because the client refusal needs a connection.
    Connection.role = ROLE_CLIENT;
    Load(path);
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(MoveListRowCount(), 2);
    EXPECT_EQ(GameState.board[CellIndex(2, 5)], W_KNIGHT);
}

TEST_F(SavedGameTest, ConnectedClientIsRefusedWithoutADialog) {
    const fs::path path = Save("server.chess");
    SetMoveList({{"1", "e2-e4", ""}});
    GameState.board[CellIndex(3, 3)] = W_QUEEN;
    const std::string before = Describe(GameState);

    Connection.connected = 1;
    Connection.role = ROLE_CLIENT;
    FakeQueueFileName(true, path.string());
    LoadGame();
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].title, "Message");
    EXPECT_EQ(FakeBoxes()[0].text, "You have not the right to load a new game ; The server must do so.");
    EXPECT_EQ(Describe(GameState), before);
    EXPECT_EQ(MoveListRowCount(), 1);
    EXPECT_TRUE(sent.empty());

    // The queued file name is still there: no dialog ran.
    Connection.role = ROLE_SERVER;
    LoadGame();
    EXPECT_EQ(FakeBoxes().size(), 1u);
    // The server's load uses the still-queued name. server.chess was saved from a fresh game, so
    // the move list empties, one send goes out and no further box appears.
    EXPECT_EQ(MoveListRowCount(), 0);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(SavedGameTest, FilesThatAreNotSoundAreRefusedAndChangeNothing) {
    ThreeMovesPlayed();
    const Bytes good = ReadFile(Save("good.chess"));
    ASSERT_EQ(good.size(), 432u);

    // Returns a copy of the good file with one 32-bit field overwritten.
    auto with = [&](size_t offset, uint32_t value) {
        Bytes b = good;
        PutU32(b.data(), offset, value);
        return b;
    };
    // Returns the good header with its move list size set to moveListBytes, followed by blockBytes
    // filler bytes, so the two sizes can disagree.
    auto sized = [&](uint32_t moveListBytes, size_t blockBytes) {
        Bytes b(good.begin(), good.begin() + 372);
        PutU32(b.data(), 368, moveListBytes);
        b.resize(372 + blockBytes, 'x');
        return b;
    };
    // Each case is refused on its own grounds: too short, a block size that disagrees with the
    // file or exceeds MAX_MOVE_LIST_BYTES, a cell outside 0 to 13, a side of 2 or -1, a move count
    // out of bounds, or a first byte other than the load message type.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 371)},
        {"block shorter than said", sized(60, 30)},
        {"block longer than said", sized(0, 30)},
        {"huge moveListBytes", sized(0xFFFFFFF0u, 60)},
        {"moveListBytes over the limit", sized(MAX_MOVE_LIST_BYTES + 30, MAX_MOVE_LIST_BYTES + 30)},
        {"cell below 0", with(5 + 4 * CellIndex(4, 4), static_cast<uint32_t>(-1))},
        {"cell above 13", with(5 + 4 * CellIndex(0, 0), 14)},
        {"cell outside the squares", with(5 + 4 * 80, 0x80000000u)},
        {"side to move 2", with(329, 2)},
        {"saver colour -1", with(333, 0xFFFFFFFFu)},
        {"white move count wraps", with(345, 0xFFFFFFFFu)},
        {"black move count over the bound", with(349, MAX_MOVE_COUNT + 1)},
        {"not a load message", [&] { Bytes b = good; b[0] = MSG_CHAT; return b; }()},
    };

    // A different game is in progress, so any partial install from a refused file would show in
    // Describe or in the move list.
    SetBoardFromFen("8/8/8/3k4/8/8/3K4/8");
    GameState.inGame = 1;
    GameState.ownSide = WHITE;
    GameState.whiteClock = 42;
    SetMoveList({{"1", "a", "b"}});
    const std::string before = Describe(GameState);
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "bad.chess", c.bytes);
        const int repaints = FakeRepaintCount();
        Load(dir / "bad.chess");
        // Each refused file adds exactly one box, and the running count catches a box shown twice
        // or skipped.
        ASSERT_EQ(FakeBoxes().size(), static_cast<size_t>(++shown));
        EXPECT_EQ(FakeBoxes().back().title, "Message");
        EXPECT_EQ(FakeBoxes().back().text, "Could not open game !");
        EXPECT_EQ(Describe(GameState), before);
        EXPECT_EQ(MoveListRows(), (Rows{{"1", "a", "b"}}));
        EXPECT_TRUE(sent.empty());
        // A refused file must not even cause a repaint.
        EXPECT_EQ(FakeRepaintCount(), repaints);
    }

    // Not a file at all.
    for (const fs::path& path : {dir / "missing.chess", dir}) {
        // A missing file and the temporary folder itself both fail to open and get the same box.
        Load(path);
        ASSERT_EQ(FakeBoxes().size(), static_cast<size_t>(++shown));
        EXPECT_EQ(FakeBoxes().back().text, "Could not open game !");
    }
    EXPECT_EQ(Describe(GameState), before);
}

TEST_F(SavedGameTest, EdgesThatAreAccepted) {
    ThreeMovesPlayed();
    Bytes bytes = ReadFile(Save("edge.chess"));
    // Code 7 counts as empty; an odd block gives its whole rows and the rest
    // goes to the peer unchanged.
    PutU32(bytes.data(), 5 + 4 * CellIndex(4, 0), 7);
    PutU32(bytes.data(), 1, 999);   // the length field is not looked at
    // A 45-byte block installs one whole 30-byte row; the 15 bytes left over do not become a row.
    PutU32(bytes.data(), 368, 45);
    bytes.resize(372 + 45);
    WriteFile(dir / "odd.chess", bytes);
    Load(dir / "odd.chess");
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_EQ(GameState.board[CellIndex(4, 0)], 7);
    EXPECT_EQ(MoveListRows(), (Rows{{"1", "e2-e4", "e7-e5"}}));
    ASSERT_EQ(sent.size(), 1u);
    // The peer gets the file exactly as read, including the odd block and the wrong length field.
    EXPECT_EQ(sent[0], bytes);
}

TEST_F(SavedGameTest, ClientTakesTheOtherColour) {
    ThreeMovesPlayed();
    Bytes bytes = ReadFile(Save("colour.chess"));
    for (uint32_t saver : {WHITE, BLACK}) {
        // The saver's colour sits at offset 333. Passing true takes the opposite colour and
        // passing false keeps the saver's.
        PutU32(bytes.data(), 333, saver);
        // LoadedGameIsValid takes the header and the block's size, here 60.
        ASSERT_TRUE(LoadedGameIsValid(bytes.data(), bytes.size() - 372));
        InstallLoadedGame(bytes.data(), bytes.data() + 372, bytes.size() - 372, true);
        EXPECT_EQ(GameState.ownSide, OtherSide(saver));
        InstallLoadedGame(bytes.data(), bytes.data() + 372, bytes.size() - 372, false);
        EXPECT_EQ(GameState.ownSide, saver);
    }
    // An empty block may come without a buffer at all.
    PutU32(bytes.data(), 368, 0);
    // The block size is 0 both in the header and in the argument.
    ASSERT_TRUE(LoadedGameIsValid(bytes.data(), 0));
    InstallLoadedGame(bytes.data(), nullptr, 0, true);
    EXPECT_EQ(MoveListRowCount(), 0);
    // A null header is refused.
    EXPECT_FALSE(LoadedGameIsValid(nullptr, 0));
}

// ------------------------------------------------------------------ hostile conditions

std::set<std::string> Names(const fs::path& dir) {
    // The same listing as FilesInDir, but for any folder, such as a mount point inside the forked
    // child.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A game of some length, so that a save has a move list block to write.
void LongGame(int rows) {
    SetBoardFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
    // Each row adds 30 bytes to a save's move list block.
    GameState.whiteMoveCount = static_cast<uint32_t>(rows);
    GameState.blackMoveCount = static_cast<uint32_t>(rows);
    MoveListClear();
    for (int r = 0; r < rows; ++r) {
        MoveListInsertRow(r, std::to_string(r + 1).c_str());
        MoveListSetCell(r, 1, "Ng1-f3");
        MoveListSetCell(r, 2, "Ng8-f6");
    }
}

// True when the save showed exactly one new box with the text box or, when box is null, no new box
// at all.
bool SavedWithBox(const fs::path& path, const char* box) {
    const size_t before = FakeBoxes().size();
    FakeQueueFileName(true, path.string());
    SaveGame();
    if (box == nullptr) return FakeBoxes().size() == before;
    return FakeBoxes().size() == before + 1 && FakeBoxes().back().text == box;
}

// Runs body in a child process with a mount namespace of its own and a
// small tmpfs at `mountPoint`; the child's exit code, 77 when mounting
// is not permitted here.
int WithTmpfs(const fs::path& mountPoint, const std::string& options, const std::function<bool()>& body) {
    fs::create_directory(mountPoint);
    const pid_t pid = fork();
    if (pid == 0) {
        // CLONE_NEWNS gives the child its own mounts. Making / recursively private keeps the tmpfs
        // from propagating to the parent, so the mount ends with the child.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0)
            _exit(77);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal yields 100 plus the signal number, which cannot be mistaken for
    // 0, 1 or 77.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Root writes anywhere the permission bits forbid, so a read-only folder is
// a read-only mount (or, where mounting is not permitted, a folder in /proc,
// where nobody creates files).
TEST_F(SavedGameTest, ReadOnlyFolderRefusesTheSaveAndKeepsTheEarlierGame) {
    const fs::path mountPoint = dir / "readonly";
    const int code = WithTmpfs(mountPoint, "size=1m", [&] {
        const fs::path game = mountPoint / "earlier.chess";
        // The first save, into the still-writable tmpfs, creates the earlier game.
        if (!SavedWithBox(game, nullptr)) return false;
        const Bytes earlier = ReadFile(game);
        // The remount turns the same tmpfs read-only in place, keeping the earlier file on it.
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) return false;
        LongGame(5);
        // Both replacing the existing file and creating a new one must be refused, and the listing
        // must show no leftover file.
        const bool refused = SavedWithBox(game, "Could not save game !") &&
                             SavedWithBox(mountPoint / "new.chess", "Could not save game !");
        return refused && ReadFile(game) == earlier && Names(mountPoint) == std::set<std::string>{"earlier.chess"};
    });
    if (code == 77) {
        // Without mount permission, only the /proc save is checked before the test is reported as
        // skipped.
        EXPECT_TRUE(SavedWithBox("/proc/kchess-test.chess", "Could not save game !"));
        GTEST_SKIP() << "no mount permitted here: only /proc was tried";
    }
    EXPECT_EQ(code, 0);
}

TEST_F(SavedGameTest, FullDiskRefusesTheSaveAndKeepsTheEarlierGame) {
    const fs::path mountPoint = dir / "full";
    const int code = WithTmpfs(mountPoint, "size=64k", [&] {
        const fs::path game = mountPoint / "earlier.chess";
        if (!SavedWithBox(game, nullptr)) return false;
        const Bytes earlier = ReadFile(game);
        // Fill what is left but a little.
        {
            std::ofstream filler(mountPoint / "filler", std::ios::binary);
            const std::string block(1024, 'f');
            // Writes until the stream fails because the disk is full.
            while (filler.write(block.data(), block.size())) {}
        }
        LongGame(3000);   // 90000 bytes of move list: more than the disk holds
        const bool refused = SavedWithBox(game, "Could not save game !");
        return refused && ReadFile(game) == earlier &&
               Names(mountPoint) == std::set<std::string>{"earlier.chess", "filler"};
    });
    // This test has no fallback, so a refused mount is a failure.
    ASSERT_NE(code, 77) << "tmpfs mount not permitted";
    EXPECT_EQ(code, 0);
}

// Another program put something else at the path after the game was first
// saved: a file of its own, or a link to another saved game. The save takes
// the path over whole and never writes through the link.
TEST_F(SavedGameTest, TargetReplacedMeanwhileByAnotherProgram) {
    const fs::path game = dir / "game.chess";
    ASSERT_TRUE(SavedWithBox(game, nullptr));
    LongGame(2);
    const fs::path other = dir / "other.chess";
    WriteFile(other, Bytes(500, 'o'));
    fs::remove(game);
    WriteFile(game, Bytes(1000, 'x'));
    // Even with the file left owner-read-only, the save must succeed and take the path over.
    fs::permissions(game, fs::perms::owner_read);
    ASSERT_TRUE(SavedWithBox(game, nullptr));
    const Bytes saved = ReadFile(game);
    // LongGame(2) gives 372 + 2 rows of 30 bytes.
    EXPECT_EQ(saved.size(), 372u + 60u);
    EXPECT_EQ(saved[0], MSG_LOAD_GAME);

    fs::remove(game);
    fs::create_symlink(other, game);
    ASSERT_TRUE(SavedWithBox(game, nullptr));
    // The link itself is replaced by a regular file holding the saved bytes, while other.chess
    // keeps its 500 bytes.
    EXPECT_FALSE(fs::is_symlink(game));
    EXPECT_EQ(ReadFile(game), saved);
    EXPECT_EQ(ReadFile(other), Bytes(500, 'o')) << "the linked game was written through";
    EXPECT_EQ(Names(dir), (std::set<std::string>{"game.chess", "other.chess"}));
}

// Sizes around the header's 372 bytes, and block sizes that do not match.
TEST_F(SavedGameTest, FileSizesAroundTheHeader) {
    ASSERT_TRUE(SavedWithBox(dir / "base.chess", nullptr));
    const Bytes header = ReadFile(dir / "base.chess");
    ASSERT_EQ(header.size(), 372u);
    // Resizes the empty-game header to size, padding with zeros, and sets the move list size only
    // when the header is whole.
    auto file = [&](size_t size, uint32_t moveListBytes) {
        Bytes b = header;
        b.resize(size, 0);
        if (size >= 372) PutU32(b.data(), 368, moveListBytes);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        bool accepted;
    } cases[] = {
        {"0 bytes", {}, false},
        {"371 bytes", file(371, 0), false},
        {"372 bytes", file(372, 0), true},
        {"373 bytes, block of 0 said", file(373, 0), false},
        {"373 bytes, block of 1 said", file(373, 1), true},
        {"372 bytes, block of 30 said", file(372, 30), false},
        {"372 bytes, huge block said", file(372, 0xFFFFFFFFu), false},
        {"block over the limit, all there", file(372 + MAX_MOVE_LIST_BYTES + 30, MAX_MOVE_LIST_BYTES + 30), false},
        {"block at the limit", file(372 + MAX_MOVE_LIST_BYTES, MAX_MOVE_LIST_BYTES), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with fresh boxes, no sends and a one-row move list, so its result
        // stands on its own.
        FakeReset();
        sent.clear();
        MoveListClear();
        MoveListInsertRow(0, "before");
        WriteFile(dir / "case.chess", c.bytes);
        FakeQueueFileName(true, (dir / "case.chess").string());
        LoadGame();
        EXPECT_EQ(FakeBoxes().empty(), c.accepted);
        EXPECT_EQ(sent.size(), c.accepted ? 1u : 0u);
        // Accepted files install their whole rows; 373 bytes with a block of 1 gives (373 - 372) /
        // 30 = 0 rows, so the "before" row goes too. A refused file keeps that row.
        if (c.accepted) EXPECT_EQ(MoveListRowCount(), static_cast<int>((c.bytes.size() - 372) / 30));
        else EXPECT_EQ(MoveListCell(0, 0), "before");
    }
}

// Every one of the 81 cells, each with values just and far out of range.
TEST_F(SavedGameTest, EveryBoardCellOutOfRangeIsRefused) {
    ASSERT_TRUE(SavedWithBox(dir / "base.chess", nullptr));
    const Bytes good = ReadFile(dir / "base.chess");
    // Values just outside 0 to 13, plus the extremes of int32_t.
    const int32_t values[] = {-1, 14, INT32_MIN, INT32_MAX};
    int refused = 0;
    for (int cell = 0; cell < BOARD_CELLS; ++cell)
        for (int32_t v : values) {
            Bytes b = good;
            PutI32(b.data(), 5 + 4 * static_cast<size_t>(cell), v);
            // Block size 0 matches the empty game's header, so only the changed cell can cause a
            // refusal.
            if (!LoadedGameIsValid(b.data(), 0)) ++refused;
            else ADD_FAILURE() << "cell " << cell << " value " << v;
        }
    EXPECT_EQ(refused, BOARD_CELLS * 4);
    // The unchanged file still passes, so the refusals above come from the cells alone.
    EXPECT_TRUE(LoadedGameIsValid(good.data(), 0));
}

}  // namespace
