// Runs of the real program (build/kchess) from tests: in a folder of its own,
// offscreen, with its message boxes written to a file instead of shown.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// build/kchess, beside the tests folder of this binary.
inline std::string ProgramPath() {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../kchess";
}

// The piece font files (F_*.TTF ...) in dir: one exists while the program runs with its window.
inline std::vector<std::string> FontFiles(const std::string& dir) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 6 && name[1] == '_' && name.substr(name.size() - 4) == ".TTF") found.push_back(name);
        }
        closedir(d);
    }
    return found;
}

// One run of the program in a folder of its own, with its boxes in a file.
struct ProgramRun {
    std::string dir, boxLog;
    pid_t pid = -1;

    ProgramRun(const std::string& name, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env = {}) {
        char cwd[4096] = {};
        EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
        dir = std::string(cwd) + "/" + name;
        mkdir(dir.c_str(), 0700);
        for (const std::string& f : FontFiles(dir)) remove((dir + "/" + f).c_str());
        boxLog = dir + "/boxes.log";
        remove(boxLog.c_str());
        const std::string program = ProgramPath();
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(101);
            setenv("KCHESS_BOX_LOG", boxLog.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(102);
        }
    }
    ~ProgramRun() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit code, or -1 when the program is still running after `seconds`.
    int Wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }
    // True once the window is up (its font file written), within `seconds`.
    bool WaitForWindow(double seconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (FontFiles(dir).empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !FontFiles(dir).empty();
    }
    std::string Boxes() const {
        std::ifstream in(boxLog, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};
