#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

std::vector<pid_t> children_of(pid_t parent) {
    const std::string path =
        "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    std::ifstream in(path);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
}

// A zombie is dead: its parent has not reaped it yet.
bool alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// The hashing processes can be killed (out-of-memory killer, an operator's mistake): sign-ins
// and registrations still work, hashed in the request threads, and the service ends cleanly.
TEST(HashProcesses, SignInsGoOnWhenTheHashingProcessesDie) {
    TempDir dir;
    std::vector<std::string> flags = cheap_hash_flags();
    flags.insert(flags.end(), {"--hash-processes", "2"});
    Service service("sqlite:" + (dir / "store.sqlite3").string(), dir / "service.log", flags);
    const Client client(service.port(), RouteForm::clean);
    client.register_account("before@example.com");

    const std::vector<pid_t> hashers = children_of(service.pid());
    ASSERT_EQ(hashers.size(), 2u);
    for (const pid_t pid : hashers) kill(pid, SIGKILL);
    for (int i = 0; i < 200 && (alive(hashers[0]) || alive(hashers[1])); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const auto login = [&](const std::string& password) {
        return client
            .post("/auth/login", {{"email", "before@example.com"},
                                  {"password", password},
                                  {"device_id", "d"},
                                  {"device_name", "n"}})
            .status;
    };
    // One call per dead child finds it gone, later calls skip straight to the thread.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(login("correct horse"), 200);
        EXPECT_EQ(login("wrong horse!"), 403);
    }
    client.register_account("after@example.com");
    EXPECT_TRUE(children_of(service.pid()).empty()) << "retired children are reaped";
    EXPECT_EQ(service.stop(), 0) << read_file(service.log());
}

}  // namespace
}  // namespace quillory::test
