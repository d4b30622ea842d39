#include "support/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "net/wire.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clamps a passed deadline to 0, so a late poll returns at once instead of blocking without limit
// on a negative timeout.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Returns 0 when the name lookup fails.
uint16_t PortOf(int socket, bool peerSide) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    const int r = peerSide ? getpeername(socket, reinterpret_cast<sockaddr*>(&a), &len)
                           : getsockname(socket, reinterpret_cast<sockaddr*>(&a), &len);
    return r == 0 ? ntohs(a.sin_port) : 0;
}

}  // namespace

// Port 0 lets the system pick a free ephemeral port, which getsockname then reads back into `a`
// for the connect.
bool OpenLoopbackLink(LoopbackLink& link) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(listener);
        return false;
    }
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    if (client < 0 || connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (client >= 0) close(client);
        close(listener);
        return false;
    }
    const int server = accept(listener, nullptr, nullptr);
    // The listener is closed right after the accept, so once the link is open no port is left
    // listening.
    close(listener);
    if (server < 0) {
        close(client);
        return false;
    }
    // TCP_NODELAY on both ends, so small messages are sent at once and not held back by Nagle's
    // algorithm.
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    link.local = client;
    link.peer = server;
    link.localPort = PortOf(client, false);
    // The client's peer name is the accepted end's address, so peerPort is the port the listener
    // was bound to.
    link.peerPort = PortOf(client, true);
    return true;
}

void CloseLoopbackLink(LoopbackLink& link) {
    if (link.peer >= 0) close(link.peer);
    if (link.local >= 0) close(link.local);
    link.peer = link.local = -1;
}

bool PeerWrite(int socket, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE. A
        // return of 0 is treated as failure, so the loop cannot spin without progress.
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool PeerRead(int socket, uint8_t* buffer, size_t n, int timeoutMs) {
    // The deadline is fixed once, so timeoutMs bounds the whole read, not each chunk.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < n) {
        pollfd p{socket, POLLIN, 0};
        const int r = poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t k = recv(socket, buffer + got, n - got, 0);
        if (k < 0 && errno == EINTR) continue;
        // recv returning 0 means the other end closed before n bytes came.
        if (k <= 0) return false;
        got += static_cast<size_t>(k);
    }
    return true;
}

bool PeerReadMessage(int socket, std::vector<uint8_t>& message, int timeoutMs) {
    uint8_t type = 0;
    if (!PeerRead(socket, &type, 1, timeoutMs)) return false;
    // MessageSize gives the fixed size including the type byte; 0 marks an unknown type.
    const size_t size = MessageSize(type);
    if (size == 0) return false;
    message.assign(size, 0);
    message[0] = type;
    if (!PeerRead(socket, message.data() + 1, size - 1, timeoutMs)) return false;
    // A load message carries a 32-bit count at offset 368 of its fixed part, and that many more
    // bytes follow. With a count of 10 the message ends up MessageSize(type) + 10 bytes; with 0
    // nothing more is read.
    if (type == MSG_LOAD_GAME) {
        const uint32_t block = GetU32(message.data(), 368);
        message.resize(size + block);
        if (block && !PeerRead(socket, message.data() + size, block, timeoutMs)) return false;
    }
    return true;
}

bool PeerNothingArrives(int socket, int waitMs) {
    // Readable data, end of stream and a poll error all give false; only a plain timeout gives
    // true.
    pollfd p{socket, POLLIN, 0};
    return poll(&p, 1, waitMs) == 0;
}
