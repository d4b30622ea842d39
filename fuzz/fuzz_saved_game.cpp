// The .chess loader on arbitrary bytes, as a server and as a client that is
// not connected, each from the start of a game.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/connection.h"
#include "net/saved_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    for (uint8_t flags : {uint8_t(FUZZ_SERVER | FUZZ_IN_GAME), uint8_t(0)}) {
        FuzzFreshProgram(flags);
        Connection.connected = 0;
        LoadGameBytes(bytes);
        FuzzCheckState(0);
    }
    return 0;
}
