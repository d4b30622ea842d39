// The process entry: the arguments become one command line, split again by
// the start-up at blanks only.
#include <csignal>
#include <string>

#include "app/startup.h"

int main(int argc, char** argv) {
    // A peer that vanishes must not end the program through a broken pipe.
    signal(SIGPIPE, SIG_IGN);
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return StartupMain(line.c_str());
}
