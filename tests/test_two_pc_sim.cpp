// The short run of the two-PC simulation: random users on a server and a
// client, messages crossing in every order, both PCs compared whenever
// nothing is in flight. The long run is the two_pc_sim program.
#include <gtest/gtest.h>

#include "sim/two_pc_sim.h"

namespace {

TEST(TwoPcSimulation, BothPcsShowTheSameGameAtEveryQuietPoint) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        TwoPcSimOptions options;
        options.seed = seed;
        options.games = 60;
        const TwoPcSimResult r = RunTwoPcSimulation(options);
        EXPECT_TRUE(r.ok) << r.report;
        if (!r.ok) break;
        EXPECT_GE(r.games, 60);
        EXPECT_GT(r.quietChecks, r.sessions);
    }
}

}  // namespace
