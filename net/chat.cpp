#include "net/chat.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "net/local_move.h"
#include "net/peer.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "rules/rules.h"
#include "view/board_view.h"
#include "view/message_log.h"

namespace {

constexpr size_t CHAT_LINE_READ = 1000;   // 999 characters and the NUL

bool IsSquareText(const char* s) {
    return s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8' && s[2] == 0;
}

}  // namespace

void FormatChatEcho(char* out, size_t size, const char* colourName, const char* text) {
    if (size == 0) return;
    out[0] = 0;
    int head = snprintf(out, size, "<%s> ", colourName);
    if (head < 0) head = 0;
    size_t used = static_cast<size_t>(head);
    if (used + 3 > size) {   // not even the line end fits after the tag
        out[0] = 0;
        return;
    }
    // room for the text: everything but the tag, "\r\n" and the NUL
    size_t n = strnlen(text, 999);
    const size_t room = size - used - 3;
    if (n > room) n = room;
    memcpy(out + used, text, n);
    used += n;
    out[used++] = '\r';
    out[used++] = '\n';
    out[used] = 0;
}

void SendChatLine() {
    char text[CHAT_LINE_READ] = {};
    GetChatLineText(text, sizeof text);

    // A line that opens with two squares, such as e2-e4, is a move when it may be played.
    char from[100] = {};
    char to[100] = {};
    const int fields = sscanf(text, "%2s-%2s", from, to);
    if (fields == 2 && IsSquareText(from) && IsSquareText(to) && GameState.inGame && !EditMode &&
        GameState.sideToMove == GameState.ownSide) {
        GameState.moveFrom = Square{from[1] - '1', from[0] - 'a'};
        GameState.moveTo = Square{to[1] - '1', to[0] - 'a'};
        PlayUserMove();
        SetChatLineText("");
        return;
    }

    std::vector<uint8_t> message;
    EncodeChat(text, message);
    SendToPeer(message);

    char echo[LOG_LINE_SIZE];
    FormatChatEcho(echo, sizeof echo, GameState.ownSide == WHITE ? "white" : "black", text);
    AppendLog(echo, GameState.ownSide, false);
    SetChatLineText("");
}
