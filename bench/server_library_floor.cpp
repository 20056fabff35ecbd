// The floor under the service's /me/library rate: the route's database query and JSON answer
// in a loop on request threads, with no HTTP around them; or, with --serve PORT, the same
// behind a bare cpp-httplib exchange (bench/server_bare_http's settings) at GET /library, for
// wrk: a bare exchange plus the route's one query. Run against a database the service made
// (migrated, one account signed in).
//
//   server_library_floor DATABASE_URL TOKEN THREADS SECONDS
//   server_library_floor DATABASE_URL TOKEN THREADS --serve PORT

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/accounts/tokens.hpp"
#include "server/packs/pack_service.hpp"
#include "server/store/sqlite_database.hpp"
#include "server/store/store.hpp"

namespace {

std::optional<std::string> library_answer(quillory::Store& store, quillory::PackService& packs,
                                          const std::string& hash) {
    const auto found = store.signed_in_library(hash);
    if (!found) return std::nullopt;
    return packs.library(found->signed_in.user, found->packs, std::time(nullptr));
}

int serve(quillory::Store& store, quillory::PackService& packs, const std::string& hash,
          int threads, int port) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(10000);
    server.set_keep_alive_timeout(5);
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    server.Get("/library", [&](const httplib::Request&, httplib::Response& res) {
        const std::optional<std::string> body = library_answer(store, packs, hash);
        if (body)
            res.set_content(*body, "application/json");
        else
            res.status = 401;
    });
    return server.listen("127.0.0.1", port) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: server_library_floor DATABASE_URL TOKEN THREADS (SECONDS | --serve "
                     "PORT)\n");
        return 2;
    }
    quillory::configure_sqlite_for_threads();
    const int threads = std::atoi(argv[3]);
    quillory::Store store(argv[1], static_cast<std::size_t>(threads));
    quillory::PackService packs(store);
    const std::string hash = quillory::sha256_hex(argv[2]);
    if (std::string(argv[4]) == "--serve" && argc > 5)
        return serve(store, packs, hash, threads, std::atoi(argv[5]));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    std::atomic<long> answers{0};
    std::atomic<long> bytes{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            while (std::chrono::steady_clock::now() < end) {
                const std::optional<std::string> body = library_answer(store, packs, hash);
                if (!body) return;
                bytes += static_cast<long>(body->size());
                ++answers;
            }
        });
    }
    for (std::thread& w : workers) w.join();
    std::printf("%.0f\n", static_cast<double>(answers.load()) / std::atoi(argv[4]));
    return answers.load() > 0 && bytes.load() > 0 ? 0 : 1;
}
