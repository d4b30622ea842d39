// Header only: it drives the headless platform, which the Qt tests do not link.
// Fixture for tests of the network code: a fresh game state, a loopback link
// whose local end is Connection.peerSocket, and a clean end of the receive
// thread after each test.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/new_game.h"
#include "net/peer.h"
#include "net/receive.h"
#include "net/wire.h"
#include "platform/fake/fake_platform.h"
#include "rules/game_state.h"
#include "rules/history.h"
#include "support/fresh_program.h"
#include "support/loopback_peer.h"
#include "view/board_view.h"
#include "view/clocks.h"

// Runs the work queued for the UI thread until at least `jobs` items ran or
// timeoutMs passed; returns the number run.
inline int PumpUiJobs(int jobs, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int ran = 0;
    while (ran < jobs) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        ran += FakePumpUi(static_cast<int>(left));
    }
    return ran;
}

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the receive thread and runs its start on the UI thread.
    void StartReceiving();
    // The peer writes bytes; the UI thread then runs the hand-overs they cause.
    void Deliver(const std::vector<uint8_t>& bytes, int jobs = 1);
    // The next whole message this program sent to the peer.
    std::vector<uint8_t> NextSent();
    // Ends the receive thread by closing this program's end; true when it ended.
    bool EndReceiving();

    // The game messages logged so far, without prefix and line end.
    std::vector<std::string> GameMessages() const;

    LoopbackLink link;
};

inline void NetFixture::SetUp() {
    FreshProgramRecords();
    ASSERT_TRUE(OpenLoopbackLink(link));
    Connection.role = ROLE_CLIENT;
    Connection.connected = 0;
    Connection.peerSocket = link.local;
    Connection.peerAddress = htonl(INADDR_LOOPBACK);
    Connection.peerPort = link.peerPort;
}

inline void NetFixture::TearDown() {
    EXPECT_TRUE(EndReceiving()) << "the receive thread did not end";
    Connection.peerSocket = -1;
    Connection.connected = 0;
    CloseLoopbackLink(link);
    SetPeerSink({});
    SetMessageBoxHook({});
    SetDialogHook({});
}

inline void NetFixture::StartReceiving() {
    StartReceiveThread();
    // the window title is set on the UI thread
    ASSERT_GE(PumpUiJobs(1, 5000), 1);
}

inline void NetFixture::Deliver(const std::vector<uint8_t>& bytes, int jobs) {
    ASSERT_TRUE(PeerWrite(link.peer, bytes));
    ASSERT_GE(PumpUiJobs(jobs, 5000), jobs);
}

inline std::vector<uint8_t> NetFixture::NextSent() {
    std::vector<uint8_t> message;
    EXPECT_TRUE(PeerReadMessage(link.peer, message, 5000)) << "nothing was sent to the peer";
    return message;
}

inline bool NetFixture::EndReceiving() {
    if (link.local >= 0) shutdown(link.local, SHUT_RDWR);
    return JoinReceiveThreadForTests(10000, [] { FakePumpUi(10); });
}

inline std::vector<std::string> NetFixture::GameMessages() const {
    std::vector<std::string> out;
    const std::string prefix = "***<Game>*** ";
    for (const FakeLogLine& line : FakeLogLines()) {
        if (line.text.rfind(prefix, 0) != 0) continue;
        std::string t = line.text.substr(prefix.size());
        if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
        out.push_back(t);
    }
    return out;
}

// Messages of each kind, as the peer would send them.
inline std::vector<uint8_t> MoveBytes(int fr, int fc, int tr, int tc, int promotion = 0, int epr = -1, int epc = -1,
                                      int32_t whiteClock = 0, int32_t blackClock = 0) {
    MoveMessage m;
    m.fromRow = fr;
    m.fromCol = fc;
    m.toRow = tr;
    m.toCol = tc;
    m.promotion = promotion;
    m.enPassantRow = epr;
    m.enPassantCol = epc;
    m.whiteClock = whiteClock;
    m.blackClock = blackClock;
    std::vector<uint8_t> out;
    EncodeMove(m, out);
    return out;
}

inline std::vector<uint8_t> CastleBytes(bool queenSide, int32_t whiteClock = 0, int32_t blackClock = 0) {
    CastleMessage m;
    m.queenSide = queenSide ? 1 : 0;
    m.whiteClock = whiteClock;
    m.blackClock = blackClock;
    std::vector<uint8_t> out;
    EncodeCastle(m, out);
    return out;
}

inline std::vector<uint8_t> HeaderBytes(uint8_t type) {
    std::vector<uint8_t> out;
    EncodeHeaderOnly(type, out);
    return out;
}

// accepted is written as given, also values other than 0 and 1.
inline std::vector<uint8_t> AnswerBytes(uint8_t type, uint8_t accepted) {
    std::vector<uint8_t> out;
    EncodeAnswer(type, accepted == 1, out);
    out[5] = accepted;
    return out;
}

// The 81 cells of the start position.
inline std::vector<int32_t> StartBoard() {
    std::vector<int32_t> b(BOARD_CELLS, 0);
    static const int32_t back[8] = {4, 2, 3, 5, 6, 3, 2, 4};
    for (int c = 0; c < 8; ++c) {
        b[CellIndex(0, c)] = back[c];
        b[CellIndex(1, c)] = W_PAWN;
        b[CellIndex(6, c)] = B_PAWN;
        b[CellIndex(7, c)] = back[c] + 7;
    }
    return b;
}

// A new game with the given board (start position when null).
inline std::vector<uint8_t> NewGameBytes(uint8_t type, uint32_t serverColour, const int32_t* board = nullptr,
                                         uint32_t whiteMinutes = 10, uint32_t blackMinutes = 10,
                                         uint32_t increment = 2, uint8_t giveaway = 0) {
    NewGameMessage m;
    m.type = type;
    m.serverColour = serverColour;
    m.whiteMinutes = whiteMinutes;
    m.blackMinutes = blackMinutes;
    m.incrementSeconds = increment;
    m.giveaway = giveaway;
    const std::vector<int32_t> start = StartBoard();
    for (int i = 0; i < BOARD_CELLS; ++i) m.board[i] = board ? board[i] : start[i];
    std::vector<uint8_t> out;
    EncodeNewGame(m, out);
    return out;
}
