// The floor under the service's /me/library rate: the route's database query and JSON answer
// in a loop on request threads, with no HTTP around them. Run against a database the service
// made (migrated, one account signed in).
//
//   server_library_floor DATABASE_URL TOKEN THREADS SECONDS

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "server/accounts/tokens.hpp"
#include "server/packs/pack_service.hpp"
#include "server/store/sqlite_database.hpp"
#include "server/store/store.hpp"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: server_library_floor DATABASE_URL TOKEN THREADS SECONDS\n");
        return 2;
    }
    quillory::configure_sqlite_for_threads();
    const int threads = std::atoi(argv[3]);
    quillory::Store store(argv[1], static_cast<std::size_t>(threads));
    quillory::PackService packs(store);
    const std::string hash = quillory::sha256_hex(argv[2]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    std::atomic<long> answers{0};
    std::atomic<long> bytes{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            while (std::chrono::steady_clock::now() < end) {
                const auto found = store.signed_in_library(hash);
                if (!found) return;
                const std::string body =
                    packs.library(found->signed_in.user, found->packs, std::time(nullptr));
                bytes += static_cast<long>(body.size());
                ++answers;
            }
        });
    }
    for (std::thread& w : workers) w.join();
    std::printf("%.0f\n", static_cast<double>(answers.load()) / std::atoi(argv[4]));
    return answers.load() > 0 && bytes.load() > 0 ? 0 : 1;
}
