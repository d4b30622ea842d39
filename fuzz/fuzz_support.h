// Shared by the fuzz targets: a fresh program state and the check that the
// game state is still sound.
#pragma once

#include <cstdint>

// Flag bits of an input's first byte, for the targets that take one.
enum FuzzFlag : uint8_t {
    FUZZ_SERVER = 1,      // else client
    FUZZ_IN_GAME = 2,
    FUZZ_OWN_BLACK = 4,
    FUZZ_ANSWER_YES = 8,  // the answer to every yes/no box
    FUZZ_BLACK_TO_MOVE = 16,
    FUZZ_BLITZ = 32,      // else no time
    FUZZ_TICK = 64,       // the clock timer fires after each message
    FUZZ_EDIT_MODE = 128,
};

// Program-start state, the start position, then the flags applied; every
// message to the peer is dropped.
void FuzzFreshProgram(uint8_t flags);
// Aborts with a line on stderr when the game state is broken. extraRows: how
// many rows the move list may hold beyond what a loaded game can bring.
void FuzzCheckState(int extraRows);
