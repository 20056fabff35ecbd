#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillory::test {

struct Finished {
    int exit_code = -1;
    std::string output;  // standard output and error together
};

// Runs a program to its end (at most `timeout_seconds`), output captured, standard input
// read from `input` when one is named.
Finished run_program(const std::vector<std::string>& argv, const std::filesystem::path& output,
                     int timeout_seconds = 60, const std::filesystem::path& input = {});

// A child process with its output going to a file, ended with SIGTERM when destroyed.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::filesystem::path& output);
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool running();
    // The exit code, once the child ends of itself within `time`.
    std::optional<int> exit_within(std::chrono::milliseconds time);
    pid_t pid() const { return pid_; }
    // SIGTERM, then SIGKILL after a grace time; returns the exit code (-1 when killed).
    int stop();

  private:
    pid_t pid_ = -1;
    int exit_code_ = -1;
};

}  // namespace quillory::test
