// The colour settings file: reading with defaults, and writing one key in
// place without disturbing the rest of the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/settings.h"

namespace {

// Reads the whole file in binary mode, so "\r\n" reaches the tests unchanged; a file that cannot
// be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode and truncation make the file hold exactly `text`, byte for byte, with any earlier
// content gone.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Each test gets its own file, named after the test, and starts from the default colours in the
// shared global `Settings`; a file left by an earlier run is removed first.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = SettingsRecord();
        path = std::string("settings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        remove(path.c_str());
    }
    void TearDown() override { remove(path.c_str()); }
    std::string path;
};

// Every expected number is the raw decimal stored in the record; 10526880 is what `MakeRgb(160,
// 160, 160)` yields, as `StoreCreatesTheFileWithOnlyThatKey` shows.
TEST_F(SettingsTest, MissingFileKeepsEveryDefault) {
    LoadSettings(path.c_str());
    const SettingsRecord defaults;
    EXPECT_EQ(Settings.whiteBoxColor, 12500610u);
    EXPECT_EQ(Settings.blackBoxColor, 14949440u);
    EXPECT_EQ(Settings.whitePieceColor, 15132390u);
    EXPECT_EQ(Settings.blackPieceColor, 262148u);
    EXPECT_EQ(Settings.whiteMessageColor, 16777215u);
    EXPECT_EQ(Settings.blackMessageColor, 0u);
    EXPECT_EQ(Settings.itemBackground, 10526880u);
    EXPECT_EQ(Settings.itemForeground, 0u);
    EXPECT_EQ(Settings.gameMessageColor, defaults.gameMessageColor);
    EXPECT_FALSE(Exists(path)) << "reading must not create the file";
}

// "bc=255" must equal `MakeRgb(255, 0, 0)`, so the red part sits in the lowest byte (160 * 65793 =
// 10526880 holds the same layout).
TEST_F(SettingsTest, OneKeyChangesOnlyItsField) {
    WriteFile(path, "[General]\nbc=255\n");
    LoadSettings(path.c_str());
    SettingsRecord expected;
    expected.blackBoxColor = MakeRgb(255, 0, 0);
    EXPECT_EQ(Settings.blackBoxColor, expected.blackBoxColor);
    EXPECT_EQ(Settings.whiteBoxColor, expected.whiteBoxColor);
    EXPECT_EQ(Settings.whitePieceColor, expected.whitePieceColor);
    EXPECT_EQ(Settings.itemBackground, expected.itemBackground);
}

// Ties each of the eight file keys to its field: awc and abc are the piece colours, wc and bc the
// box colours, wwc and bbc the message colours, bg and fg the item colours.
TEST_F(SettingsTest, AllEightKeysAreRead) {
    WriteFile(path, "[General]\nawc=1\nabc=2\nwc=3\nbc=4\nwwc=5\nbbc=6\nbg=7\nfg=8\n");
    LoadSettings(path.c_str());
    EXPECT_EQ(Settings.whitePieceColor, 1u);
    EXPECT_EQ(Settings.blackPieceColor, 2u);
    EXPECT_EQ(Settings.whiteBoxColor, 3u);
    EXPECT_EQ(Settings.blackBoxColor, 4u);
    EXPECT_EQ(Settings.whiteMessageColor, 5u);
    EXPECT_EQ(Settings.blackMessageColor, 6u);
    EXPECT_EQ(Settings.itemBackground, 7u);
    EXPECT_EQ(Settings.itemForeground, 8u);
}

// `ReadSettingValue` matches names case-insensitively and ignores blanks, CR and a leading
// byte-order mark. Only the first matching section and the first matching key count. An empty
// value counts as a missing key.
TEST_F(SettingsTest, SectionAndKeyMatchWhereverTheyStand) {
    struct Case {
        const char* file;
        bool found;
        uint32_t value;
    } cases[] = {
        {"[general]\nBC=77\n", true, 77},                         // names in another case
        {"  [ General ]  \r\n  bc  =  77  \r\n", true, 77},      // blanks and CR LF
        {"\xEF\xBB\xBF[General]\nbc=77\n", true, 77},            // byte-order mark
        {"[Other]\nbc=1\n[General]\nwc=2\nbc=77\n", true, 77},    // second section
        {"[General]\nbc=77\n[General]\nbc=88\n", true, 77},       // the first section counts
        {"[General]\nbc=77\nbc=88\n", true, 77},                  // the first key counts
        {"[Other]\nbc=1\n", false, 0},                            // wrong section
        {"bc=1\n[General]\n", false, 0},                          // before any section
        {"[General]\nbcx=1\nxbc=2\n", false, 0},                  // similar keys
        {"[General]\nbc=\n", false, 0},                           // empty value: missing
        {"[General]\n;bc=5\n", false, 0},                         // not the key
        {"[General]", false, 0},                                  // section, no key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(path, c.file);
        // The preset 12345 is checked only when the key is found; nothing is asserted about
        // `value` on a miss.
        uint32_t value = 12345;
        EXPECT_EQ(ReadSettingValue(path.c_str(), "General", "bc", &value), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Parsing reads decimal digits after blanks and an optional '+', and stops at the first other
// character, so "0x10" gives 0. Results wrap modulo 2^32: "-1" becomes 4294967295 and "4294967296"
// becomes 0. Quotes around the number are dropped.
TEST_F(SettingsTest, ValuesAreReadAsDecimalNumbers) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"10526880", 10526880u}, {"0", 0u},           {"  42", 42u},        {"+42", 42u},
        {"42abc", 42u},          {"abc", 0u},         {"-1", 4294967295u},  {"4294967295", 4294967295u},
        {"4294967296", 0u},      {"\"255\"", 255u},   {"0x10", 0u},         {"16777216", 16777216u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(path, std::string("[General]\nfg=") + c.text + "\n");
        // Each case starts from defaults, so no value can carry over from the case before it.
        Settings = SettingsRecord();
        LoadSettings(path.c_str());
        EXPECT_EQ(Settings.itemForeground, c.value);
    }
}

// With no file present, the store writes a new one holding only the General section and this key,
// with LF endings. It also sets the matching field in memory.
TEST_F(SettingsTest, StoreCreatesTheFileWithOnlyThatKey) {
    StoreSetting("bg", MakeRgb(160, 160, 160), path.c_str());
    EXPECT_EQ(ReadFile(path), "[General]\nbg=10526880\n");
    EXPECT_EQ(Settings.itemBackground, 10526880u);
}

// Only the first General section's key line is rewritten, as "WC=255". The key keeps its case from
// the file and loses its blanks. CR LF endings, the comment, the line without '=', the other
// sections' wc keys and the missing final newline all stay as they were.
TEST_F(SettingsTest, StoreReplacesTheKeyInPlaceAndKeepsEverythingElse) {
    const std::string before =
        "; colours of the board\r\n"
        "[Window]\r\n"
        "wc=1\r\n"
        "\r\n"
        "[GENERAL]\r\n"
        "awc=15132390\r\n"
        "  WC = 5   \r\n"
        "something without equals sign\r\n"
        "bg=10526880\r\n"
        "[Other]\r\n"
        "wc=9";
    WriteFile(path, before);
    StoreSetting("wc", 255, path.c_str());
    std::string expected = before;
    // 11 is the length of "  WC = 5   ".
    expected.replace(expected.find("  WC = 5   "), 11, "WC=255");
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(Settings.whiteBoxColor, 255u);

    // Reloading from fresh defaults proves the rewritten file still parses and that the
    // neighbouring awc key survived.
    SettingsRecord fresh;
    Settings = fresh;
    LoadSettings(path.c_str());
    EXPECT_EQ(Settings.whiteBoxColor, 255u);
    EXPECT_EQ(Settings.whitePieceColor, 15132390u);
}

// The new key goes after the section's last line that has content, ahead of the blank line that
// separates it from [Other].
TEST_F(SettingsTest, StoreAddsAMissingKeyAtTheEndOfItsSection) {
    WriteFile(path, "[General]\nwc=1\n\n[Other]\nx=y\n");
    StoreSetting("fg", 7, path.c_str());
    EXPECT_EQ(ReadFile(path), "[General]\nwc=1\nfg=7\n\n[Other]\nx=y\n");
}

// The file's CR LF ending is reused. A file without a final line break gets one before the new
// section is appended.
TEST_F(SettingsTest, StoreAddsTheSectionToAFileWithoutIt) {
    WriteFile(path, "[Other]\r\nx=y");
    StoreSetting("abc", 262148, path.c_str());
    EXPECT_EQ(ReadFile(path), "[Other]\r\nx=y\r\n[General]\r\nabc=262148\r\n");
}

// Starting from no file, each store builds on the file the previous store left. The values 1000 to
// 1007 follow the key order.
TEST_F(SettingsTest, EveryStoredKeyReadsBack) {
    const char* keys[] = {"awc", "abc", "wc", "bc", "wwc", "bbc", "bg", "fg"};
    uint32_t value = 1000;
    for (const char* key : keys) StoreSetting(key, value++, path.c_str());
    Settings = SettingsRecord();
    LoadSettings(path.c_str());
    EXPECT_EQ(Settings.whitePieceColor, 1000u);
    EXPECT_EQ(Settings.blackPieceColor, 1001u);
    EXPECT_EQ(Settings.whiteBoxColor, 1002u);
    EXPECT_EQ(Settings.blackBoxColor, 1003u);
    EXPECT_EQ(Settings.whiteMessageColor, 1004u);
    EXPECT_EQ(Settings.blackMessageColor, 1005u);
    EXPECT_EQ(Settings.itemBackground, 1006u);
    EXPECT_EQ(Settings.itemForeground, 1007u);
}

// The store writes through a temporary file named path + ".tmp" + pid. A directory at that name
// makes the store fail while the in-memory colour still changes.
TEST_F(SettingsTest, AFailedWriteKeepsTheOldFileAndTheNewColour) {
    const std::string before = "[General]\nbc=1\n";
    WriteFile(path, before);
    // The temporary file cannot be created: a directory stands in its place.
    const std::string temp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    StoreSetting("bc", 99, path.c_str());
    // The directory is removed before the checks, so a failing expectation cannot leave it behind
    // to block later runs.
    rmdir(temp.c_str());
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Settings.blackBoxColor, 99u);
}

// A key outside the eight known ones neither creates the file nor writes anything else.
TEST_F(SettingsTest, AnUnknownKeyWritesNothing) {
    StoreSetting("zz", 5, path.c_str());
    EXPECT_FALSE(Exists(path));
}

}  // namespace
