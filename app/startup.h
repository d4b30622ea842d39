// Start-up and shutdown of the program: role, connection, piece font, main
// window, event loop. app/ is the top layer: it wires the game flow in net/
// to the main window's commands and sets the hooks the layers below offer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/socket.h>

// The whole run; returns the process exit code. commandLine is the text after
// the program name.
int StartupMain(const char* commandLine);

// Splits the command line at blanks (a tab belongs to its token; a line break
// ends a token) into Connection.host and Connection.portText: one token is the
// port, two are host and port. Returns the number of tokens (0 to 2). Tokens
// are cut to the 999 bytes that the fields hold.
int ParseCommandLine(const char* line);

// The port as typed: leading white space, an optional sign and the leading
// digits (none: 0); the value wraps modulo 2^32, the TCP port is its low 16 bits.
uint32_t PortFromText(const char* text);

// A dotted IPv4 address, else a host name looked up for IPv4. The address is
// in network byte order.
bool LookUpHost(const char* host, uint32_t* address);

// Server: socket, bind to every interface (IPv4 and IPv6) on the port, listen.
// Client: socket, look-up, connect to each address in turn. Each shows its "Error" box and returns false on failure.
bool OpenServer();
bool OpenClient();
// Every address of a host for the port: a dotted IPv4 address as such, else
// the IPv4 and IPv6 addresses the name resolves to, in the resolver's order.
std::vector<sockaddr_storage> HostAddresses(const char* host, uint16_t port);
// Tries each address in turn; the connected socket with the peer noted, or -1.
int ConnectToFirstAnswering(const std::vector<sockaddr_storage>& addresses);
// Connection.peerAddress, peerAddressText and peerPort from a peer's address;
// an IPv4 peer on the IPv6 socket shows in dotted form.
void SetPeerAddress(const sockaddr_storage& address);

// Accepts the one client on a detached thread (server).
void StartAcceptThread();

// Writes the piece font from the resources as "F_<ms since boot>.TTF" in the
// current directory (first letter G, H, ... when a name is taken) and
// installs it. False, with name empty, when there is no font file.
bool InstallPieceFont(char* name, size_t size);
// The same with the millisecond count given.
bool InstallPieceFont(char* name, size_t size, unsigned tick);
void RemovePieceFont(const char* name);
