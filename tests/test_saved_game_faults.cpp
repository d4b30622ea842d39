// Saved games under hostile conditions: folders that cannot be written, a
// full disk, a target replaced by another program, and files of every odd
// size and cell. An earlier saved game is never damaged.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/connection.h"
#include "net/peer.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "support/test_support.h"
#include "view/saved_game.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A game of some length, so that a save has a move list block to write.
void LongGame(int rows) {
    SetBoardFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
    GameState.whiteMoveCount = static_cast<uint32_t>(rows);
    GameState.blackMoveCount = static_cast<uint32_t>(rows);
    MoveListClear();
    for (int r = 0; r < rows; ++r) {
        MoveListInsertRow(r, std::to_string(r + 1).c_str());
        MoveListSetCell(r, 1, "Ng1-f3");
        MoveListSetCell(r, 2, "Ng8-f6");
    }
}

bool SavedWithBox(const fs::path& path, const char* box) {
    const size_t before = FakeBoxes().size();
    FakeQueueFileName(true, path.string());
    SaveGame();
    if (box == nullptr) return FakeBoxes().size() == before;
    return FakeBoxes().size() == before + 1 && FakeBoxes().back().text == box;
}

class SavedGameFaults : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<Bytes> sent;

    void SetUp() override {
        FakeReset();
        ClearGameState();
        ResetBoard();
        MoveListClear();
        Connection.connected = 0;
        Connection.role = ROLE_SERVER;
        SetPeerSink([this](const uint8_t* p, size_t n) { sent.emplace_back(p, p + n); });
        char pattern[] = "saved-game-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = fs::absolute(pattern);
    }
    void TearDown() override {
        SetPeerSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs body in a child process with a mount namespace of its own and a
    // small tmpfs at `mountPoint`; the child's exit code, 77 when mounting
    // is not permitted here.
    int WithTmpfs(const fs::path& mountPoint, const std::string& options, const std::function<bool()>& body) {
        fs::create_directory(mountPoint);
        const pid_t pid = fork();
        if (pid == 0) {
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0)
                _exit(77);
            _exit(body() ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }
};

// Root writes anywhere the permission bits forbid, so a read-only folder is
// a read-only mount (or, where mounting is not permitted, a folder in /proc,
// where nobody creates files).
TEST_F(SavedGameFaults, ReadOnlyFolderRefusesTheSaveAndKeepsTheEarlierGame) {
    const fs::path mountPoint = dir / "readonly";
    const int code = WithTmpfs(mountPoint, "size=1m", [&] {
        const fs::path game = mountPoint / "earlier.chess";
        if (!SavedWithBox(game, nullptr)) return false;
        const Bytes earlier = ReadFile(game);
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) return false;
        LongGame(5);
        const bool refused = SavedWithBox(game, "Could not save game !") &&
                             SavedWithBox(mountPoint / "new.chess", "Could not save game !");
        return refused && ReadFile(game) == earlier && Names(mountPoint) == std::set<std::string>{"earlier.chess"};
    });
    if (code == 77) {
        EXPECT_TRUE(SavedWithBox("/proc/kchess-test.chess", "Could not save game !"));
        GTEST_SKIP() << "no mount permitted here: only /proc was tried";
    }
    EXPECT_EQ(code, 0);
}

TEST_F(SavedGameFaults, FullDiskRefusesTheSaveAndKeepsTheEarlierGame) {
    const fs::path mountPoint = dir / "full";
    const int code = WithTmpfs(mountPoint, "size=64k", [&] {
        const fs::path game = mountPoint / "earlier.chess";
        if (!SavedWithBox(game, nullptr)) return false;
        const Bytes earlier = ReadFile(game);
        // Fill what is left but a little.
        {
            std::ofstream filler(mountPoint / "filler", std::ios::binary);
            const std::string block(1024, 'f');
            while (filler.write(block.data(), block.size())) {}
        }
        LongGame(3000);   // 90000 bytes of move list: more than the disk holds
        const bool refused = SavedWithBox(game, "Could not save game !");
        return refused && ReadFile(game) == earlier &&
               Names(mountPoint) == std::set<std::string>{"earlier.chess", "filler"};
    });
    ASSERT_NE(code, 77) << "tmpfs mount not permitted";
    EXPECT_EQ(code, 0);
}

// Another program put something else at the path after the game was first
// saved: a file of its own, or a link to another saved game. The save takes
// the path over whole and never writes through the link.
TEST_F(SavedGameFaults, TargetReplacedMeanwhileByAnotherProgram) {
    const fs::path game = dir / "game.chess";
    ASSERT_TRUE(SavedWithBox(game, nullptr));
    LongGame(2);
    const fs::path other = dir / "other.chess";
    WriteFile(other, Bytes(500, 'o'));
    fs::remove(game);
    WriteFile(game, Bytes(1000, 'x'));
    fs::permissions(game, fs::perms::owner_read);
    ASSERT_TRUE(SavedWithBox(game, nullptr));
    const Bytes saved = ReadFile(game);
    EXPECT_EQ(saved.size(), 372u + 60u);
    EXPECT_EQ(saved[0], MSG_LOAD_GAME);

    fs::remove(game);
    fs::create_symlink(other, game);
    ASSERT_TRUE(SavedWithBox(game, nullptr));
    EXPECT_FALSE(fs::is_symlink(game));
    EXPECT_EQ(ReadFile(game), saved);
    EXPECT_EQ(ReadFile(other), Bytes(500, 'o')) << "the linked game was written through";
    EXPECT_EQ(Names(dir), (std::set<std::string>{"game.chess", "other.chess"}));
}

// Sizes around the header's 372 bytes, and block sizes that do not match.
TEST_F(SavedGameFaults, FileSizesAroundTheHeader) {
    ASSERT_TRUE(SavedWithBox(dir / "base.chess", nullptr));
    const Bytes header = ReadFile(dir / "base.chess");
    ASSERT_EQ(header.size(), 372u);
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
        FakeReset();
        sent.clear();
        MoveListClear();
        MoveListInsertRow(0, "before");
        WriteFile(dir / "case.chess", c.bytes);
        FakeQueueFileName(true, (dir / "case.chess").string());
        LoadGame();
        EXPECT_EQ(FakeBoxes().empty(), c.accepted);
        EXPECT_EQ(sent.size(), c.accepted ? 1u : 0u);
        if (c.accepted) EXPECT_EQ(MoveListRowCount(), static_cast<int>((c.bytes.size() - 372) / 30));
        else EXPECT_EQ(MoveListCell(0, 0), "before");
    }
}

// Every one of the 81 cells, each with values just and far out of range.
TEST_F(SavedGameFaults, EveryBoardCellOutOfRangeIsRefused) {
    ASSERT_TRUE(SavedWithBox(dir / "base.chess", nullptr));
    const Bytes good = ReadFile(dir / "base.chess");
    const int32_t values[] = {-1, 14, INT32_MIN, INT32_MAX};
    int refused = 0;
    for (int cell = 0; cell < BOARD_CELLS; ++cell)
        for (int32_t v : values) {
            Bytes b = good;
            PutI32(b.data(), 5 + 4 * static_cast<size_t>(cell), v);
            if (!LoadedGameIsValid(b.data(), 0)) ++refused;
            else ADD_FAILURE() << "cell " << cell << " value " << v;
        }
    EXPECT_EQ(refused, BOARD_CELLS * 4);
    EXPECT_TRUE(LoadedGameIsValid(good.data(), 0));
}

}  // namespace
