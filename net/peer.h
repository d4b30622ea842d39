// Sending whole messages to the peer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A send that makes no progress for this long (the peer stopped reading)
// gives the connection up.
constexpr int SEND_STALL_MS = 5000;

// Sends one whole message on Connection.peerSocket (a failure is noticed by
// the receive side). When the peer takes nothing for SEND_STALL_MS the
// socket is shut down, so that the receive thread ends the connection as if
// the peer had left. Tests may replace the sink.
void SendToPeer(const uint8_t* bytes, size_t size);
inline void SendToPeer(const std::vector<uint8_t>& bytes) { SendToPeer(bytes.data(), bytes.size()); }

// True once a stalled send gave the connection up; a new connection forgets it.
bool SendGaveUp();
void ForgetSendStall();

using PeerSink = std::function<void(const uint8_t*, size_t)>;
void SetPeerSink(PeerSink sink);   // empty: back to the socket

// Loops over send/recv until length bytes have passed (see the protocol).
long SendAll(int socket, const uint8_t* buffer, size_t length, int flags);
long RecvAll(int socket, uint8_t* buffer, size_t length, int flags);
