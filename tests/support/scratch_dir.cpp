// Every test case runs as a process of its own, and several may run at once
// in the same folder. The program writes its files (settings, sound, font)
// into the current directory, so each process works in a scratch folder of
// its own, removed when it ends. Qt gets its headless platform and a runtime
// folder there too, however the test was started.
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct ScratchDir {
    std::string base;
    std::string path;
    ScratchDir() {
        char cwd[4096] = {};
        if (!getcwd(cwd, sizeof cwd)) return;
        base = cwd;
        path = base + "/run-" + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        if (chdir(path.c_str()) != 0) {
            path.clear();
            return;
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        const std::string runtime = path + "/xdg";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~ScratchDir() {
        if (path.empty()) return;
        if (chdir(base.c_str()) != 0) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

ScratchDir scratch;

}  // namespace
