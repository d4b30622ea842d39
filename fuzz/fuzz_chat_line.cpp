// The chat line on arbitrary text: the typed-move parse (which may carry out
// a move) and the chat path with its echo. The first byte picks the game
// situation; the text runs to the end or the first NUL, as a line edit gives it.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/chat.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzFreshProgram(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    SetChatLineText(text.c_str());
    SendChatLine();
    FuzzCheckState(1);

    // The echo into buffers of every small size and the usual one.
    char echo[1100];
    const size_t sizes[] = {0, 1, 2, 3, 8, 10, 11, 12, sizeof echo};
    for (size_t n : sizes) {
        memset(echo, 'x', sizeof echo);
        FormatChatEcho(echo, n, data[0] & 1 ? "white" : "black", text.c_str());
        if (n > 0 && strnlen(echo, n) == n) __builtin_trap();   // no NUL inside the buffer
    }
    return 0;
}
