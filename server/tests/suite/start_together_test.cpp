/*
 * Starts three server processes together on one empty database, in three rounds, and checks that
 * all of them serve the same accounts and packs and then stop with exit code 0.
 */
#include <gtest/gtest.h>

#include <memory>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

// Processes started at one moment on an empty database all migrate it, seed it and serve.
TEST(StartTogetherTest, ThreeProcessesOnAnEmptyDatabaseAllServe) {
    TempDir dir;
    for (int round = 0; round < 3; ++round) {
        // A database name for each round, so that every round starts from an empty one.
        const std::string url = fresh_database_url(dir, "together" + std::to_string(round));
        std::vector<std::unique_ptr<Child>> processes;
        // All three are started before any port is waited for; waiting in this loop would let the
        // first one finish setting up the database alone.
        for (int i = 0; i < 3; ++i) {
            // Port 0 lets the system pick a free port, which is then found through the log.
            std::vector<std::string> argv = {
                server_binary(), "serve",      "--listen", "127.0.0.1:0",
                "--plain-http",  "--database", url,        "--seed-demo-packs"};
            for (const std::string& flag : cheap_hash_flags()) argv.push_back(flag);
            processes.push_back(std::make_unique<Child>(
                argv, dir / ("p" + std::to_string(round) + std::to_string(i) + ".log")));
        }
        std::vector<int> ports;
        for (int i = 0; i < 3; ++i) {
            const std::filesystem::path log =
                dir / ("p" + std::to_string(round) + std::to_string(i) + ".log");
            ports.push_back(wait_for_port(log, *processes[static_cast<std::size_t>(i)], "http"));
            ASSERT_NE(ports.back(), 0) << "round " << round << ", process " << i << ":\n"
                                       << read_file(log);
        }
        const std::string email = "first" + std::to_string(round) + "@example.com";
        // Registered through the first process only, so the others must find the account in the
        // shared database.
        const std::string token = Client(ports[0], RouteForm::clean).register_account(email);
        for (const int port : ports) {
            const Client client(port, RouteForm::clean);
            EXPECT_EQ(client.get("/health").status, 200);
            const Reply library = client.get("/me/library", token);
            EXPECT_EQ(library.status, 200);
            EXPECT_EQ(library.json["owned_packs"].size(), 4u) << "the demo packs, seeded once";
        }
        for (auto& process : processes) EXPECT_EQ(process->stop(), 0);
    }
}

}  // namespace
}  // namespace quillory::test
