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

PostgresCluster::PostgresCluster() {
    const std::vector<std::string> prefix = as_database_user(dir_.path());
    const std::string data = (dir_ / "data").string();
    const int port = free_port();
    run_tool(prefix,
             {std::string(kBin) + "initdb", "-D", data, "-U", "postgres", "--auth=trust", "-E",
              "UTF8", "--no-sync", "--no-instructions"},
             dir_ / "initdb.txt");
    run_tool(prefix,
             {std::string(kBin) + "pg_ctl", "-D", data, "-l", (dir_ / "server.log").string(), "-w",
              "-t", "60", "-o",
              "-p " + std::to_string(port) + " -k " + dir_.path().string() +
                  " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200",
              "start"},
             dir_ / "pg_ctl.txt");
    url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port);
}

PostgresCluster::~PostgresCluster() {
    std::vector<std::string> command =
        geteuid() == 0 ? std::vector<std::string>{"runuser", "-u", "postgres", "--"}
                       : std::vector<std::string>{};
    for (const char* part : {"pg_ctl", "-D", "", "-m", "immediate", "-w", "stop"})
        command.emplace_back(part);
    command[command.size() - 7] = std::string(kBin) + "pg_ctl";
    command[command.size() - 5] = (dir_ / "data").string();
    run_program(command, dir_ / "stop.txt", 60);
}

}  // namespace quillory::test
