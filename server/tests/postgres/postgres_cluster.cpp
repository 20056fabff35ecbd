/*
 * Runs a PostgreSQL server of its own for a test, from a folder that the constructor initialises
 * and starts and the destructor stops. Starting, stopping and restarting go through pg_ctl, and a
 * tool that fails throws with its output. Port and data folder stay the same throughout, so the
 * URL remains valid across a stop and start.
 */
#include "server/tests/postgres/postgres_cluster.hpp"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "server/tests/support/process.hpp"

namespace quillory::test {

namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";

int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays 0, which lets the kernel choose a free one at bind; getsockname then reads
    // which.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// PostgreSQL refuses to run as root; hand it the folder and run its tools as postgres.
std::vector<std::string> as_database_user(const std::filesystem::path& folder) {
    // Without root the prefix is empty and the tools run directly as the current user.
    if (geteuid() != 0) return {};
    const passwd* user = getpwnam("postgres");
    if (!user || chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0)
        throw std::runtime_error("running as root needs the postgres user");
    return {"runuser", "-u", "postgres", "--"};
}

void run_tool(std::vector<std::string> prefix, std::vector<std::string> command,
              const std::filesystem::path& output) {
    prefix.insert(prefix.end(), command.begin(), command.end());
    const Finished finished = run_program(prefix, output, 120);
    if (finished.exit_code != 0)
        throw std::runtime_error(command[0] + " failed:\n" + finished.output);
}

}  // namespace

PostgresCluster::PostgresCluster() : prefix_(as_database_user(dir_.path())), port_(free_port()) {
    run_tool(prefix_,
             {std::string(kBin) + "initdb", "-D", (dir_ / "data").string(), "-U", "postgres",
              "--auth=trust", "-E", "UTF8", "--no-sync", "--no-instructions"},
             dir_ / "initdb.txt");
    start();
    url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port_);
}

PostgresCluster::~PostgresCluster() {
    try {
        stop();
    } catch (const std::exception&) {  // already stopped
    }
}

void PostgresCluster::pg_ctl(const std::vector<std::string>& action, const char* output) {
    // With -w pg_ctl returns only once the action is complete, or fails after 60 seconds, so
    // callers need no wait of their own.
    std::vector<std::string> command = {
        std::string(kBin) + "pg_ctl", "-D", (dir_ / "data").string(), "-w", "-t", "60"};
    command.insert(command.end(), action.begin(), action.end());
    run_tool(prefix_, command, dir_ / output);
}

void PostgresCluster::start() {
    // The -k option puts the Unix socket in the cluster's own folder instead of a system directory
    // that this user may not be able to write to.
    pg_ctl({"-l", (dir_ / "server.log").string(), "-o",
            "-p " + std::to_string(port_) + " -k " + dir_.path().string() +
                " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200",
            "start"},
           "pg_ctl.txt");
}

void PostgresCluster::restart() {
    // pg_ctl reuses the options of the last start, port included. The fast mode disconnects open
    // sessions instead of waiting for them.
    pg_ctl({"-l", (dir_ / "server.log").string(), "-m", "fast", "restart"}, "restart.txt");
}

void PostgresCluster::stop() {
    // Immediate mode skips the clean shutdown, so the next start first recovers from the
    // write-ahead log.
    pg_ctl({"-m", "immediate", "stop"}, "stop.txt");
}

}  // namespace quillory::test
