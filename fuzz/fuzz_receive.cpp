// The receive path on an arbitrary byte stream. The first byte picks the
// role, the game situation and the answers to the boxes; the rest is taken
// apart into whole messages as the receive thread takes the socket's bytes
// apart, and each is handed to the UI thread as that thread hands it over.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/receive.h"
#include "net/saved_game.h"
#include "net/wire.h"
#include "platform/platform.h"
#include "rules/game_state.h"
#include "view/clocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    FuzzFreshProgram(flags);
    if (GameState.inGame) StartClockTimer();

    std::vector<uint8_t> message;
    std::vector<uint8_t> block;
    size_t pos = 1;
    int applied = 0;
    while (pos < size) {
        const size_t messageSize = MessageSize(data[pos]);
        // An unknown type ends the stream; so does a message cut short.
        if (messageSize == 0 || size - pos < messageSize) break;
        message.assign(data + pos, data + pos + messageSize);
        pos += messageSize;
        size_t blockBytes = 0;
        if (message[0] == MSG_LOAD_GAME) {
            blockBytes = GetU32(message.data(), 368);
            if (blockBytes > MAX_MOVE_LIST_BYTES || size - pos < blockBytes) break;
            // As the receive thread holds it: the block and ten zero bytes.
            block.assign(blockBytes + 10, 0);
            std::copy(data + pos, data + pos + blockBytes, block.begin());
            pos += blockBytes;
        }
        RunOnUiThread([&] { ApplyWholeMessage(message.data(), block.data(), blockBytes); });
        ++applied;
        if ((flags & FUZZ_TICK) && clockTimerId != 0) ClockTick(clockTimerId);
        FuzzCheckState(applied);
    }
    StopClockTimer();
    return 0;
}
