/*
 * Starts programs with posix_spawnp, sends their standard output and error to one file, and
 * collects their exit status by polling waitpid. run_program blocks until the program has ended or
 * been killed, then reads the file back, while Child keeps the pid so that a test can carry on
 * beside the running program. Once a Child's exit has been collected, pid_ is -1 and later calls
 * answer from exit_code_.
 */
#include "server/tests/support/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "server/tests/support/temp_dir.hpp"

extern char** environ;

namespace quillory::test {

namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& output,
            const std::filesystem::path& input = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    // Appends, so text already in the file stays unless the caller removes the file first, as
    // run_program does.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

// Waits up to `seconds` for the child; returns true once it has ended.
bool wait_for(pid_t pid, int seconds, int& exit_code) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // A child ended by a signal has no exit status and counts as -1.
            exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

Finished run_program(const std::vector<std::string>& argv, const std::filesystem::path& output,
                     int timeout_seconds, const std::filesystem::path& input) {
    std::filesystem::remove(output);
    const pid_t pid = spawn(argv, output, input);
    Finished finished;
    if (!wait_for(pid, timeout_seconds, finished.exit_code)) {
        kill(pid, SIGKILL);
        // The killed child still has to be waited for, or it would stay behind as a zombie.
        wait_for(pid, 10, finished.exit_code);
        finished.exit_code = -1;
    }
    finished.output = read_file(output);
    return finished;
}

Child::Child(const std::vector<std::string>& argv, const std::filesystem::path& output)
    : pid_(spawn(argv, output)) {}

bool Child::running() {
    if (pid_ < 0) return false;
    int code = 0;
    if (wait_for(pid_, 0, code)) {
        exit_code_ = code;
        // A collected pid may be given to another process, so it must not be polled or signalled
        // again.
        pid_ = -1;
        return false;
    }
    return true;
}

std::optional<int> Child::exit_within(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_code_;
}

int Child::stop() {
    // Makes a second stop harmless, such as the destructor's after a test has stopped the child
    // itself.
    if (!running()) return exit_code_;
    kill(pid_, SIGTERM);
    if (!wait_for(pid_, 20, exit_code_)) {
        kill(pid_, SIGKILL);
        wait_for(pid_, 10, exit_code_);
        exit_code_ = -1;
    }
    pid_ = -1;
    return exit_code_;
}

}  // namespace quillory::test
