// A TCP port of the test's own on every interface: busy while the Listener
// lives, free again (and nothing listening) once it is gone.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

struct Listener {
    int socket = -1;
    uint16_t port = 0;
    Listener() {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(socket, 1);
        socklen_t len = sizeof a;
        getsockname(socket, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(socket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
};

// A port on which nothing listens, found by binding and closing.
inline uint16_t UnusedPort() {
    Listener l;
    return l.port;
}

// A socket connected to the port on 127.0.0.1; -1 when the connect failed.
inline int ConnectLoopback(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    if (s >= 0) close(s);
    return -1;
}
