// Addresses: the dual-stack server, the client over IPv4 and IPv6 trying
// each address in turn, the peer's address as shown, and the own address of
// the startup dialog's title.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/startup_dialog.h"
#include "net/connection.h"
#include "platform/fake/fake_platform.h"
#include "support/listener.h"

namespace {

// A colon in the text picks IPv6, and anything else is read as dotted IPv4. Text that does not
// parse fails the test but still returns a zeroed address of that family.
sockaddr_storage Address(const char* text, uint16_t port) {
    sockaddr_storage a{};
    if (strchr(text, ':')) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(a);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        EXPECT_EQ(inet_pton(AF_INET6, text, &in6.sin6_addr), 1);
    } else {
        auto& in = reinterpret_cast<sockaddr_in&>(a);
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        EXPECT_EQ(inet_pton(AF_INET, text, &in.sin_addr), 1);
    }
    return a;
}

// TearDown closes whatever sockets OpenServer or OpenClient left in Connection and resets them to
// -1. This keeps a later test from closing or reusing a stale descriptor.
class Addresses : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        Connection.peerAddressText[0] = 0;
    }
    void TearDown() override {
        if (Connection.listenSocket >= 0) close(Connection.listenSocket);
        if (Connection.peerSocket >= 0) close(Connection.peerSocket);
        Connection.listenSocket = -1;
        Connection.peerSocket = -1;
        Connection.peerAddressText[0] = 0;
        memset(Connection.host, 0, sizeof Connection.host);
    }
};

TEST_F(Addresses, TheServerTakesIpv6AndIpv4ClientsOnOneSocket) {
    const uint16_t port = UnusedPort();
    snprintf(Connection.portText, sizeof Connection.portText, "%u", static_cast<unsigned>(port));
    // The port text must be set before OpenServer, which takes its port from Connection.portText.
    ASSERT_TRUE(OpenServer());
    struct Case {
        const char* client;
        const char* shown;
        uint32_t peerAddress;
    } cases[] = {
        {"::1", "::1", 0},
        {"127.0.0.1", "127.0.0.1", htonl(0x7F000001)},   // mapped into IPv6, shown dotted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        // Each client reaches the single listening socket. The IPv4 client proves that the server
        // socket is not IPv6-only.
        const int client = ConnectToFirstAnswering({Address(c.client, port)});
        ASSERT_GE(client, 0);
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int accepted = accept(Connection.listenSocket, reinterpret_cast<sockaddr*>(&peer), &length);
        ASSERT_GE(accepted, 0);
        // peerAddress stays 0 for an IPv6 peer, and it holds the network-order IPv4 address for a
        // mapped one.
        SetPeerAddress(peer);
        EXPECT_STREQ(Connection.peerAddressText, c.shown);
        EXPECT_EQ(Connection.peerAddress, c.peerAddress);
        // the bytes go both ways
        ASSERT_EQ(send(client, "k", 1, 0), 1);
        char got = 0;
        ASSERT_EQ(recv(accepted, &got, 1, 0), 1);
        EXPECT_EQ(got, 'k');
        close(client);
        close(accepted);
    }
    // Neither connection may have raised a message box.
    EXPECT_TRUE(FakeBoxes().empty());
}

TEST_F(Addresses, TheClientConnectsToAnIpv6LiteralAndTriesEachAddressInTurn) {
    const uint16_t port = UnusedPort();
    snprintf(Connection.portText, sizeof Connection.portText, "%u", static_cast<unsigned>(port));
    ASSERT_TRUE(OpenServer());
    snprintf(Connection.host, sizeof Connection.host, "::1");
    // OpenClient takes host and port from Connection and records the peer's text and port on
    // success.
    ASSERT_TRUE(OpenClient());
    EXPECT_STREQ(Connection.peerAddressText, "::1");
    EXPECT_EQ(Connection.peerPort, port);
    close(Connection.peerSocket);
    Connection.peerSocket = -1;

    // HostAddresses returns one entry per resolved address, and it returns none for an
    // unresolvable or empty host.
    ASSERT_EQ(HostAddresses("::1", 7).size(), 1u);
    EXPECT_EQ(HostAddresses("::1", 7)[0].ss_family, AF_INET6);
    ASSERT_EQ(HostAddresses("127.1", 7).size(), 1u);   // dotted forms read as before
    EXPECT_TRUE(HostAddresses("no-such-host.invalid", 7).empty());
    EXPECT_TRUE(HostAddresses("", 7).empty());

    // an IPv4-only listener: ::1 refuses, the next address answers
    Listener v4only;
    // Addresses are tried in list order, and the first refusal does not stop the search.
    const int s = ConnectToFirstAnswering({Address("::1", v4only.port), Address("127.0.0.1", v4only.port)});
    ASSERT_GE(s, 0);
    EXPECT_STREQ(Connection.peerAddressText, "127.0.0.1");
    close(s);
    // When every address refuses, the result is -1.
    EXPECT_EQ(ConnectToFirstAnswering({Address("::1", UnusedPort())}), -1);

    // a refused IPv6 literal gives the usual box
    FakeReset();
    snprintf(Connection.host, sizeof Connection.host, "::1");
    snprintf(Connection.portText, sizeof Connection.portText, "%u", static_cast<unsigned>(UnusedPort()));
    EXPECT_FALSE(OpenClient());
    ASSERT_EQ(FakeBoxes().size(), 1u);
    EXPECT_EQ(FakeBoxes()[0].text, "Cannot connect !");
}

TEST(OwnAddress, TheFirstIpv4AddressThatIsNotLoopback) {
    sockaddr_storage lo = Address("127.0.0.1", 0), named = Address("127.0.1.1", 0), v6 = Address("fd00::2", 0),
                     lan = Address("192.168.7.20", 0), second = Address("10.0.0.5", 0);
    auto entry = [](sockaddr_storage& a, unsigned flags, ifaddrs* next) {
        ifaddrs i{};
        i.ifa_addr = reinterpret_cast<sockaddr*>(&a);
        i.ifa_flags = flags;
        i.ifa_next = next;
        return i;
    };
    ifaddrs e5 = entry(second, IFF_UP, nullptr);
    ifaddrs e4 = entry(lan, IFF_UP, &e5);
    ifaddrs e3 = entry(v6, IFF_UP, &e4);
    ifaddrs e2 = entry(named, IFF_UP, &e3);   // a 127.x address on another interface is no better
    ifaddrs e1 = entry(lo, IFF_UP | IFF_LOOPBACK, &e2);
    // This entry has a null ifa_addr, so it gives no address at all.
    ifaddrs none{};
    char text[INET_ADDRSTRLEN] = {};
    ASSERT_TRUE(FirstOutsideIpv4(&e1, text, sizeof text));
    EXPECT_STREQ(text, "192.168.7.20");
    EXPECT_FALSE(FirstOutsideIpv4(&none, text, sizeof text));   // an entry without address
    EXPECT_FALSE(FirstOutsideIpv4(nullptr, text, sizeof text));
}

}  // namespace
