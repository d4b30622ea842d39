#include "net/peer.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <mutex>

#include "app/connection.h"

namespace {
std::mutex sinkMutex;
PeerSink peerSink;
std::mutex socketSendMutex;   // the UI thread and the receive thread both send
}

void SetPeerSink(PeerSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    peerSink = std::move(sink);
}

void SendToPeer(const uint8_t* bytes, size_t size) {
    PeerSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        sink = peerSink;
    }
    if (sink) {
        sink(bytes, size);
        return;
    }
    const int socket = Connection.peerSocket;
    if (socket < 0) return;
    // Messages from the two threads must not interleave on the wire.
    std::lock_guard<std::mutex> lock(socketSendMutex);
    SendAll(socket, bytes, size, 0);
}

long SendAll(int socket, const uint8_t* buffer, size_t length, int flags) {
    size_t sent = 0;
    while (sent < length) {
        const ssize_t n = send(socket, buffer + sent, length - sent, flags | MSG_NOSIGNAL);
        if (n <= 0) return static_cast<long>(sent);
        sent += static_cast<size_t>(n);
    }
    return static_cast<long>(sent);
}

long RecvAll(int socket, uint8_t* buffer, size_t length, int flags) {
    size_t got = 0;
    while (got < length) {
        const ssize_t n = recv(socket, buffer + got, length - got, flags);
        if (n <= 0) return static_cast<long>(got);
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}
