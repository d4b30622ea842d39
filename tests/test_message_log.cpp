// The message log: line colours, the game-message prefix and sound, the
// 1000-byte line bound, and the move sound file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "view/message_log.h"
#include "view/settings_record.h"

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, so a
// comparison against the sound bytes then fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when stat succeeds on the path, which is used to confirm that the sound file is still
// present after the last play.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

class MessageLogTest : public ::testing::Test {
protected:
    // Each test starts from a cleared fake platform and a default settings record, so log lines
    // and sound counts from earlier tests cannot leak in.
    void SetUp() override {
        FakeReset();
        Settings = SettingsRecord();
        // colours that tell every field apart
        Settings.whiteMessageColor = MakeRgb(1, 1, 1);
        // Three different values mean that a line coloured from the wrong settings field fails the
        // colour check.
        Settings.blackMessageColor = MakeRgb(2, 2, 2);
        Settings.gameMessageColor = MakeRgb(3, 3, 3);
    }
};

// The side picks the colour only when the line is not a game message: side 1 gets the black colour
// and any other value gets white's. A game message always takes the game colour, is given the
// "***<Game>*** " prefix and "\r\n", and plays one sound. Other text is logged exactly as passed.
TEST_F(MessageLogTest, EachLineHasTheColourOfItsKind) {
    struct Case {
        const char* text;
        uint32_t side;
        bool game;
        const char* line;
        Rgb colour;
        int sounds;
    } cases[] = {
        {"<white> hi\r\n", 0, false, "<white> hi\r\n", MakeRgb(1, 1, 1), 0},
        {"<black> hi\r\n", 1, false, "<black> hi\r\n", MakeRgb(2, 2, 2), 0},
        {"odd side\r\n", 7, false, "odd side\r\n", MakeRgb(1, 1, 1), 0},   // any side but 1 is white's
        {"Not connected.", 0, true, "***<Game>*** Not connected.\r\n", MakeRgb(3, 3, 3), 1},
        {"Mate!", 1, true, "***<Game>*** Mate!\r\n", MakeRgb(3, 3, 3), 1},   // the game colour wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Reset per case so that each case sees exactly its own single line and a sound count
        // starting from zero.
        FakeReset();
        AppendLog(c.text, c.side, c.game);
        ASSERT_EQ(FakeLogLines().size(), 1u);
        EXPECT_EQ(FakeLogLines()[0].text, c.line);
        EXPECT_EQ(FakeLogLines()[0].color, c.colour);
        EXPECT_EQ(FakeSoundCount(), c.sounds);
    }
}

TEST_F(MessageLogTest, TheDefaultGameColourIsRed) {
    // A fresh record drops the fixture's colours, so the game colour comes from the record's
    // default.
    Settings = SettingsRecord();
    AppendLog("Not in a game !", 0, true);
    ASSERT_EQ(FakeLogLines().size(), 1u);
    EXPECT_EQ(FakeLogLines()[0].color, MakeRgb(255, 0, 0));
}

// Both 3000-character texts are cut to LOG_LINE_SIZE - 1 characters; with a 1000-byte bound that
// is 999. The game line keeps its prefix, but the cut removes its "\r\n".
TEST_F(MessageLogTest, AnOverlongLineIsCutToTheBuffer) {
    const std::string longText(3000, 'x');
    AppendLog(longText.c_str(), 0, true);
    AppendLog(longText.c_str(), 1, false);
    ASSERT_EQ(FakeLogLines().size(), 2u);
    const std::string game = FakeLogLines()[0].text;
    EXPECT_EQ(game.size(), static_cast<size_t>(LOG_LINE_SIZE - 1));
    EXPECT_EQ(game.rfind("***<Game>*** xxx", 0), 0u);
    EXPECT_EQ(FakeLogLines()[1].text, std::string(LOG_LINE_SIZE - 1, 'x'));
    // a text that just fits keeps its line end
    const std::string fits(LOG_LINE_SIZE - 1 - strlen("***<Game>*** \r\n"), 'y');
    // 999 - 15 = 984 'y' characters; the 13-character prefix plus 984 plus the 2-character line
    // end makes exactly 999.
    AppendLog(fits.c_str(), 0, true);
    ASSERT_EQ(FakeLogLines().size(), 3u);
    EXPECT_EQ(FakeLogLines()[2].text, "***<Game>*** " + fits + "\r\n");
}

TEST_F(MessageLogTest, NoTextIsAnEmptyLine) {
    // A null text still gives a line: a game message gets just its prefix and line end, and any
    // other kind gives an empty line.
    AppendLog(nullptr, 0, true);
    AppendLog(nullptr, 1, false);
    ASSERT_EQ(FakeLogLines().size(), 2u);
    EXPECT_EQ(FakeLogLines()[0].text, "***<Game>*** \r\n");
    EXPECT_EQ(FakeLogLines()[1].text, "");
}

// Each play writes the "SND" resource out to ko.wav before sounding it, so the file's bytes must
// match the resource after every call.
TEST_F(MessageLogTest, TheSoundIsWrittenAfreshBeforeEachPlay) {
    std::vector<uint8_t> wav;
    ASSERT_TRUE(LoadResource("SND", wav));
    const std::string bytes(wav.begin(), wav.end());
    // Removed first so the first play has to create the file rather than find an old one.
    remove("ko.wav");
    PlayMoveSound();
    EXPECT_EQ(FakeSoundCount(), 1);
    EXPECT_EQ(ReadFile("ko.wav"), bytes);
    // deleted between two moves: the next one writes it again
    remove("ko.wav");
    PlayMoveSound();
    EXPECT_EQ(FakeSoundCount(), 2);
    EXPECT_EQ(ReadFile("ko.wav"), bytes);
    // a stale copy is replaced
    std::ofstream("ko.wav", std::ios::binary) << "stale";
    // The stale content must be overwritten, not kept because a file already exists.
    PlayMoveSound();
    EXPECT_EQ(ReadFile("ko.wav"), bytes);
    // no temporary file of this process is left behind
    bool leftover = false;
    // Scans the working directory for any name that contains both ".tmp" and this process id,
    // which would be a temporary copy from the write left behind.
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(".tmp") != std::string::npos &&
                std::string(e->d_name).find(std::to_string(getpid())) != std::string::npos)
                leftover = true;
        closedir(d);
    }
    EXPECT_FALSE(leftover);
    EXPECT_TRUE(Exists("ko.wav"));
}

}  // namespace
