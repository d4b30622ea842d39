// The long run of the two-PC simulation:
//   two_pc_sim [--games N] [--seed S]    random sessions until N games were played
//   two_pc_sim --session 0xHEX           one session again, with its actions
//   two_pc_sim --list 1 ...              every session's actions
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "sim/two_pc_sim.h"

int main(int argc, char** argv) {
    TwoPcSimOptions options;
    options.games = 100000;
    options.progress = &std::cerr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--games") == 0) {
            options.games = strtol(argv[i + 1], nullptr, 10);
        } else if (strcmp(argv[i], "--seed") == 0) {
            options.seed = strtoull(argv[i + 1], nullptr, 0);
        } else if (strcmp(argv[i], "--list") == 0) {
            options.listActions = strcmp(argv[i + 1], "0") != 0;
        } else if (strcmp(argv[i], "--session") == 0) {
            options.onlySession = strtoull(argv[i + 1], nullptr, 0);
        } else {
            fprintf(stderr, "usage: %s [--games N] [--seed S] [--session 0xHEX] [--list 0|1]\n", argv[0]);
            return 2;
        }
    }
    const auto started = std::chrono::steady_clock::now();
    const TwoPcSimResult r = RunTwoPcSimulation(options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << r.report;
    printf("%s: %ld games in %ld sessions, %ld steps, %ld quiet points compared (%ld differing after both PCs "
           "logged a crossed move), %.1f s (seed %llu)\n",
           r.ok ? "PASS" : "FAIL", r.games, r.sessions, r.steps, r.quietChecks, r.excused, seconds,
           static_cast<unsigned long long>(options.seed));
    return r.ok ? 0 : 1;
}
