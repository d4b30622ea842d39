// Two whole PCs, server and client, played against each other by random
// users. Each PC is a process of its own (the game records are globals),
// forked with one end of a loopback TCP connection; it runs its real send and
// receive code and answers its boxes and dialogs on the headless platform. A
// controller steers both over a side channel and decides, from a seed, every
// user action and when each PC takes in the next message from the other, so
// that messages cross in every order and a run can be repeated exactly.
// Whenever no message is in flight both PCs must show the same game. The one
// exception the wire leaves open: a client move that crossed the server's new
// game or load and still fitted the new position. Both PCs log that their
// boards may differ; until each of them begins its next game, a difference is
// excused then, and only then.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

struct TwoPcSimOptions {
    uint64_t seed = 1;
    long games = 100;        // stop once this many games were started (new games and loads)
    uint64_t onlySession = 0;   // non-zero: run just the session with this seed, and print its actions
    bool listActions = false;   // the actions of every session go into the report
    int stepsPerSession = 160;
    std::ostream* progress = nullptr;   // a line now and then, when set
};

struct TwoPcSimResult {
    bool ok = true;
    long sessions = 0;       // connections, each with a pair of fresh PCs
    long games = 0;          // games started in them (new game or load)
    long steps = 0;          // user actions and message hand-offs
    long quietChecks = 0;    // points at which both PCs were compared
    long excused = 0;        // of them, differing after both PCs logged a crossed move
    std::string report;      // on failure: seed, actions, both PCs' views
};

TwoPcSimResult RunTwoPcSimulation(const TwoPcSimOptions& options);
