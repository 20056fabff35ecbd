// Raw argon2id rate of this machine at the service's default cost: the ceiling of its sign-in
// rate. Prints hashes per second for the given number of threads.
//
//   server_pwhash_rate THREADS SECONDS

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: server_pwhash_rate THREADS SECONDS\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    const auto duration = std::chrono::seconds(std::atoi(argv[2]));
    constexpr unsigned long long kPasses = 2;
    constexpr std::size_t kMemoryBytes = 19 * 1024 * 1024;
    std::atomic<long> hashes{0};
    const auto end = std::chrono::steady_clock::now() + duration;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            char out[crypto_pwhash_STRBYTES];
            while (std::chrono::steady_clock::now() < end) {
                if (crypto_pwhash_str_alg(out, "correct horse", 13, kPasses, kMemoryBytes,
                                          crypto_pwhash_ALG_ARGON2ID13) == 0)
                    ++hashes;
            }
        });
    }
    for (std::thread& w : workers) w.join();
    std::printf("%.1f\n", static_cast<double>(hashes.load()) /
                              static_cast<double>(std::chrono::seconds(duration).count()));
    return 0;
}
