// Preloaded into the real program by the start-up tests (LD_PRELOAD), so that
// what only a broken system would do can be seen from outside the process:
// KCHESS_FAIL_CALL names one call ("socket" or "listen") that then fails for
// IPv4 and IPv6 TCP, and KCHESS_CALL_LOG names a file that gets one line per
// bind ("bind <address> <port>", for IPv6 with "v6only <0|1>" after it) and
// per listen ("listen <backlog>").
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Failing(const char* call) {
    const char* which = getenv("KCHESS_FAIL_CALL");
    return which && strcmp(which, call) == 0;
}

void Log(const char* line) {
    const char* path = getenv("KCHESS_CALL_LOG");
    if (!path || !*path) return;
    if (FILE* f = fopen(path, "a")) {
        fprintf(f, "%s\n", line);
        fclose(f);
    }
}

template <class Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int socket(int domain, int type, int protocol) {
    static const auto real = Next<int (*)(int, int, int)>("socket");
    if ((domain == AF_INET || domain == AF_INET6) && Failing("socket")) {
        errno = EMFILE;
        return -1;
    }
    return real(domain, type, protocol);
}

extern "C" int bind(int fd, const sockaddr* address, socklen_t length) {
    static const auto real = Next<int (*)(int, const sockaddr*, socklen_t)>("bind");
    if (address && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in in{};
        memcpy(&in, address, sizeof in);
        char dotted[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &in.sin_addr, dotted, sizeof dotted);
        char line[64];
        snprintf(line, sizeof line, "bind %s %u", dotted, static_cast<unsigned>(ntohs(in.sin_port)));
        Log(line);
    } else if (address && address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 in6{};
        memcpy(&in6, address, sizeof in6);
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        int v6only = -1;
        socklen_t size = sizeof v6only;
        getsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &size);
        char line[96];
        snprintf(line, sizeof line, "bind %s %u v6only %d", text, static_cast<unsigned>(ntohs(in6.sin6_port)), v6only);
        Log(line);
    }
    return real(fd, address, length);
}

extern "C" int listen(int fd, int backlog) {
    static const auto real = Next<int (*)(int, int)>("listen");
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 || (own.ss_family != AF_INET && own.ss_family != AF_INET6))
        return real(fd, backlog);
    char line[32];
    snprintf(line, sizeof line, "listen %d", backlog);
    Log(line);
    if (Failing("listen")) {
        errno = EADDRINUSE;
        return -1;
    }
    return real(fd, backlog);
}
