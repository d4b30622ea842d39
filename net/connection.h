// The one TCP connection of a run.
#pragma once

#include <atomic>
#include <cstdint>

enum SessionRole { ROLE_SERVER = 0, ROLE_CLIENT = 1 };

struct ConnectionRecord {
    SessionRole role = ROLE_SERVER;
    std::atomic<uint8_t> connected{0};
    int listenSocket = -1;
    std::atomic<int> peerSocket{-1};
    uint32_t peerAddress = 0;   // IPv4, network byte order; 0 for an IPv6 peer
    char peerAddressText[64] = {};   // as shown: dotted for IPv4 (mapped ones too), else IPv6
    uint16_t peerPort = 0;      // host byte order
    uint32_t port = 0;
    char host[1000] = {};
    char portText[1000] = {};
};

inline ConnectionRecord Connection;
