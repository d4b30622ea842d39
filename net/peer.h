// Sending whole messages to the peer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Sends one whole message on Connection.peerSocket (one send; a failure is
// noticed by the receive side). Tests may replace the sink.
void SendToPeer(const uint8_t* bytes, size_t size);
inline void SendToPeer(const std::vector<uint8_t>& bytes) { SendToPeer(bytes.data(), bytes.size()); }

using PeerSink = std::function<void(const uint8_t*, size_t)>;
void SetPeerSink(PeerSink sink);   // empty: back to the socket

// Loops over send/recv until length bytes have passed (see the protocol).
long SendAll(int socket, const uint8_t* buffer, size_t length, int flags);
long RecvAll(int socket, uint8_t* buffer, size_t length, int flags);
