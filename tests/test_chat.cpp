// The chat line: chat text or a typed move, the echo and its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/chat.h"
#include "net/connection.h"
#include "net/peer.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "view/board_view.h"
#include "view/message_log.h"
#include "view/settings_record.h"

namespace {

// Fixture for the chat line. Each test starts from a reset fake platform, a cleared game state, no
// undo point, a fresh board and edit mode off. Every message handed to the peer sink is kept in
// `sent`.
class ChatTest : public ::testing::Test {
protected:
    // The loops call SetUp again so each case starts from the same board and an empty `sent`. The
    // sink copies each byte range into its own vector, so the tests read the exact wire bytes
    // after the send call has returned.
    void SetUp() override {
        FakeReset();
        ClearGameState();
        ForgetUndoPoint();
        ResetBoard();
        EditMode = false;
        sent.clear();
        SetPeerSink([this](const uint8_t* bytes, size_t size) { sent.emplace_back(bytes, bytes + size); });
    }
    // An empty sink replaces the lambda, which captures `this`, so no later send can reach a
    // finished fixture.
    void TearDown() override { SetPeerSink({}); }

    // Sets only the three fields the typed-move rule checks. The board comes from ResetBoard in
    // SetUp.
    void RunningGame(uint32_t own, uint32_t toMove) {
        GameState.inGame = 1;
        GameState.ownSide = own;
        GameState.sideToMove = toMove;
    }

    // Reads the chat line back into a zeroed buffer. The tests use it to show that SendChatLine
    // empties the line whether it played a move or sent chat.
    std::string ChatLine() {
        char text[1100] = {};
        GetChatLineText(text, sizeof text);
        return text;
    }

    // One entry per outgoing message, in sending order. Byte 0 is the message type.
    std::vector<std::vector<uint8_t>> sent;
};

// Which lines are played as a move and which are chat.
TEST_F(ChatTest, TypedMoveRule) {
    // The cases trace the rule. Leading blanks and blanks after the dash are skipped, but a blank
    // before the dash is not. Squares must be a lowercase file a–h and a rank 1–8. Trailing text
    // is ignored. A game must be running, it must be our turn, and edit mode must be off;
    // otherwise the line goes out as chat.
    struct Case {
        const char* line;
        bool inGame;
        bool ownTurn;
        bool editMode;
        bool played;
    } cases[] = {
        {"e2-e4", true, true, false, true},
        {"e2-e4 blah", true, true, false, true},
        {"e2-e4blah", true, true, false, true},
        {"   e2-e4", true, true, false, true},
        {"e2- e4", true, true, false, true},   // the scan skips blanks before the second square
        {"e2e4", true, true, false, false},
        {"e2 - e4", true, true, false, false},
        {"E2-E4", true, true, false, false},
        {"i2-e4", true, true, false, false},
        {"e2-e9", true, true, false, false},
        {"e0-e4", true, true, false, false},
        {"e2-", true, true, false, false},
        {"e2-e4", true, false, false, false},
        {"e2-e4", false, true, false, false},
        {"e2-e4", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        RunningGame(WHITE, c.ownTurn ? WHITE : BLACK);
        // Set after RunningGame, which always turns the game on, so the not-in-a-game case can
        // switch it off.
        GameState.inGame = c.inGame ? 1 : 0;
        EditMode = c.editMode;
        SetChatLineText(c.line);
        SendChatLine();
        EXPECT_EQ(ChatLine(), "");
        ASSERT_EQ(sent.size(), 1u);
        if (c.played) {
            EXPECT_EQ(sent[0][0], MSG_MOVE);
            // CellIndex(3, 4) is e4 and CellIndex(1, 4) is e2: the row is the rank minus one and
            // the column is the file counted from a.
            EXPECT_EQ(GameState.board[CellIndex(3, 4)], W_PAWN);
            EXPECT_EQ(GameState.board[CellIndex(1, 4)], 0);
            EXPECT_TRUE(FakeLogLines().empty());
        } else {
            EXPECT_EQ(sent[0][0], MSG_CHAT);
            // Chat text starts at byte 5, after the one-byte type and the four-byte length that
            // every message begins with.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 5)), c.line);
            EXPECT_EQ(GameState.board[CellIndex(1, 4)], W_PAWN);
            ASSERT_EQ(FakeLogLines().size(), 1u);
            EXPECT_EQ(FakeLogLines()[0].text, std::string("<white> ") + c.line + "\r\n");
        }
    }
    // Leaves the global off after the last case turned edit mode on, since SetUp is not run again
    // after the loop.
    EditMode = false;
}

// A typed move that parses but is refused sends neither a move nor chat. The line is still
// emptied.
TEST_F(ChatTest, TypedMoveThatTheRulesRefuseSendsNothing) {
    RunningGame(WHITE, WHITE);
    // equal squares: refused without a word
    SetChatLineText("a1-a1");
    SendChatLine();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(FakeBoxes().empty());
    EXPECT_TRUE(FakeLogLines().empty());
    EXPECT_EQ(ChatLine(), "");

    // an illegal pawn move: the rules say why, and nothing goes out as chat
    SetChatLineText("e2-e5");
    SendChatLine();
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].text, "Invalid Pawn move !");
    EXPECT_EQ(ChatLine(), "");
}

// The own side picks both the tag in the echo and the log colour from the settings.
TEST_F(ChatTest, EchoCarriesTheOwnColourNameAndColour) {
    struct Case {
        uint32_t own;
        const char* echo;
        Rgb colour;
    } cases[] = {
        {WHITE, "<white> hello\r\n", Settings.whiteMessageColor},
        {BLACK, "<black> hello\r\n", Settings.blackMessageColor},
    };
    for (const Case& c : cases) {
        SetUp();
        GameState.ownSide = c.own;
        SetChatLineText("hello");
        SendChatLine();
        ASSERT_EQ(sent.size(), 1u);
        // The chat message has a fixed size whatever the text length.
        EXPECT_EQ(sent[0].size(), CHAT_SIZE);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 5)), "hello");
        ASSERT_EQ(FakeLogLines().size(), 1u);
        EXPECT_EQ(FakeLogLines()[0].text, c.echo);
        EXPECT_EQ(FakeLogLines()[0].color, c.colour);
        EXPECT_EQ(ChatLine(), "");
    }
}

// With the fixture's cleared state the tag is "<white>". An empty line still sends a chat message
// whose text is just the terminator at byte 5.
TEST_F(ChatTest, EmptyLineSendsAnEmptyTextAndLogsTheBareTag) {
    SendChatLine();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], MSG_CHAT);
    EXPECT_EQ(sent[0][5], 0);
    ASSERT_EQ(FakeLogLines().size(), 1u);
    EXPECT_EQ(FakeLogLines()[0].text, "<white> \r\n");
}

// A 1050-character line keeps 999 characters on the wire. The echo is cut to fill the log line
// exactly, still starting with the tag and still ending with "\r\n".
TEST_F(ChatTest, LongLineTravelsWithItsFirst999CharactersAndTheEchoKeepsItsLineEnd) {
    SetChatLineText(std::string(1050, 'q').c_str());
    SendChatLine();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 5)), std::string(999, 'q'));
    ASSERT_EQ(FakeLogLines().size(), 1u);
    const std::string echo = FakeLogLines()[0].text;
    EXPECT_EQ(echo.size(), static_cast<size_t>(LOG_LINE_SIZE - 1));
    EXPECT_EQ(echo.rfind("<white> qqq", 0), 0u);
    EXPECT_EQ(echo.substr(echo.size() - 2), "\r\n");
}

// Eight guard bytes past the given size must stay '#'. Sizes below 11 yield an empty string,
// because the 8-character tag, "\r\n" and the terminator need 11 bytes. At 11 the line is the tag
// and line end with no text. At 1000 it is 8 + 989 + 2 = 999 characters. From 1010 up the full
// 1009-character line fits.
TEST_F(ChatTest, ChatEchoIsBoundedForEveryBufferSize) {
    const std::string text(999, 'x');
    for (size_t size : {size_t{1}, size_t{5}, size_t{10}, size_t{11}, size_t{12}, size_t{100}, size_t{1000},
                        size_t{1010}, size_t{2000}}) {
        SCOPED_TRACE(size);
        std::vector<char> out(size + 8, '#');
        FormatChatEcho(out.data(), size, "black", text.c_str());
        for (size_t i = size; i < out.size(); ++i) EXPECT_EQ(out[i], '#') << "written past the buffer at " << i;
        const std::string line(out.data());
        // The result is always terminated inside the buffer.
        EXPECT_LT(line.size(), size);
        if (size >= 11) {
            // the tag, as much text as fits, and the line end
            EXPECT_EQ(line.rfind("<black> ", 0), 0u);
            EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
            EXPECT_EQ(line.size(), std::min(size - 1, size_t{8 + 999 + 2}));
        } else {
            EXPECT_EQ(line, "");
        }
    }
}

}  // namespace
