/*
 * Sends messages to a replaceable sink or to the connection's socket, and gives up a connection
 * whose peer stops taking bytes. sinkMutex guards the sink, while socketSendMutex keeps whole
 * messages from the UI and receive threads apart. sendGaveUp stays set until ForgetSendStall.
 * SendAll and RecvAll are blocking loops that return how many bytes passed.
 */
#include "net/peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "net/connection.h"

namespace {
std::mutex sinkMutex;
PeerSink peerSink;
std::mutex socketSendMutex;   // the UI thread and the receive thread both send
std::atomic<bool> sendGaveUp{false};

// false when the peer took nothing for SEND_STALL_MS; a failed send counts as
// sent: the receive side notices the broken connection.
bool SendUnlessStalled(int socket, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        // MSG_DONTWAIT turns a full buffer into EAGAIN instead of blocking, and MSG_NOSIGNAL stops
        // a closed peer from raising SIGPIPE.
        const ssize_t n = send(socket, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{socket, POLLOUT, 0};
            const int ready = poll(&writable, 1, SEND_STALL_MS);
            // Each wait allows up to SEND_STALL_MS for room and restarts in full after progress or
            // an interrupt; a timeout or another poll error gives up.
            if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
            return false;
        }
        // Any other error, or a zero return, counts as sent.
        return true;
    }
    return true;
}
}  // namespace

void SetPeerSink(PeerSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    peerSink = std::move(sink);
}

void SendToPeer(const uint8_t* bytes, size_t size) {
    PeerSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        // The sink is copied under the lock and called outside it, so a sink may itself call
        // SetPeerSink.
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
    if (!SendUnlessStalled(socket, bytes, size)) {
        sendGaveUp = true;
        // Shutting down both directions makes the receive thread's reads end.
        shutdown(socket, SHUT_RDWR);
    }
}

bool SendGaveUp() { return sendGaveUp; }
void ForgetSendStall() { sendGaveUp = false; }

long SendAll(int socket, const uint8_t* buffer, size_t length, int flags) {
    size_t sent = 0;
    while (sent < length) {
        const ssize_t n = send(socket, buffer + sent, length - sent, flags | MSG_NOSIGNAL);
        // An error or a closed peer returns the short count reached so far.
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
