// The short run of the two-PC simulation: random users on a server and a
// client, messages crossing in every order, both PCs compared whenever
// nothing is in flight. The long run is the two_pc_sim program.
#include <gtest/gtest.h>

#include "sim/two_pc_sim.h"

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool underThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool underThreadSanitizer = true;
#else
constexpr bool underThreadSanitizer = false;
#endif
#else
constexpr bool underThreadSanitizer = false;
#endif

TEST(TwoPcSimulation, BothPcsShowTheSameGameAtEveryQuietPoint) {
    // Forking a sanitized process is slow: fewer games there.
    const long games = underThreadSanitizer ? 15 : 60;
    for (uint64_t seed : {1u, 2u, 3u}) {
        TwoPcSimOptions options;
        options.seed = seed;
        options.games = games;
        const TwoPcSimResult r = RunTwoPcSimulation(options);
        ASSERT_TRUE(r.ok) << r.report;
        EXPECT_GE(r.games, games);
        EXPECT_GT(r.quietChecks, r.sessions);
        if (underThreadSanitizer) break;
    }
}

// Sessions that once ended with different boards only the server had
// reported: a client move crossing two game starts, crossing one after an
// earlier crossing, and crossing one while the client was in edit mode.
TEST(TwoPcSimulation, SessionsOfUnreportedCrossingsNowAgree) {
    for (uint64_t session : {0x466a7d0954b76a3ull, 0x22c8f93f80e0909ull, 0x953ddf9a1edc63d8ull, 0x6a690b2d09273bc7ull}) {
        TwoPcSimOptions options;
        options.onlySession = session;
        const TwoPcSimResult r = RunTwoPcSimulation(options);
        EXPECT_TRUE(r.ok) << r.report;
    }
}

}  // namespace
