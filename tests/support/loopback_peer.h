// A scripted peer over loopback TCP, for tests of the network code. The test
// thread plays both the UI thread (through FakePumpUi) and the remote PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LoopbackLink {
    int local = -1;   // this program's end (Connection.peerSocket)
    int peer = -1;    // the scripted peer's end
    uint16_t localPort = 0;
    uint16_t peerPort = 0;
};

// A connected pair on 127.0.0.1, ephemeral port. False when the system refused.
bool OpenLoopbackLink(LoopbackLink& link);
void CloseLoopbackLink(LoopbackLink& link);

// All bytes in one write where the system allows; false on failure.
bool PeerWrite(int socket, const std::vector<uint8_t>& bytes);
// Exactly n bytes within timeoutMs; false on timeout or end of stream.
bool PeerRead(int socket, uint8_t* buffer, size_t n, int timeoutMs);
// One whole message as this program frames it (type byte, its fixed size and,
// for a load message, the block after it). False on timeout, end or a type of 13 or more.
bool PeerReadMessage(int socket, std::vector<uint8_t>& message, int timeoutMs);
// True when nothing arrives within waitMs.
bool PeerNothingArrives(int socket, int waitMs);
