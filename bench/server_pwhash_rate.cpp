// Raw argon2id rate of this machine at the service's default cost: the ceiling of its sign-in
// rate. Prints hashes per second for the given number of threads of one process, or with
// --processes of as many single-threaded processes (libsodium maps and unmaps each hash's
// memory, and the threads of one process queue on its address-space lock for that).
//
//   server_pwhash_rate THREADS SECONDS [--processes]

#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr unsigned long long kPasses = 2;
constexpr std::size_t kMemoryBytes = 19 * 1024 * 1024;

void hash_until(std::chrono::steady_clock::time_point end, std::atomic<long>& hashes) {
    char out[crypto_pwhash_STRBYTES];
    while (std::chrono::steady_clock::now() < end) {
        if (crypto_pwhash_str_alg(out, "correct horse", 13, kPasses, kMemoryBytes,
                                  crypto_pwhash_ALG_ARGON2ID13) == 0)
            ++hashes;
    }
}

long in_threads(int threads, std::chrono::steady_clock::time_point end) {
    std::atomic<long> hashes{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back([&] { hash_until(end, hashes); });
    for (std::thread& w : workers) w.join();
    return hashes.load();
}

long in_processes(int processes, std::chrono::steady_clock::time_point end) {
    int counts[2];
    if (pipe(counts) != 0) return 0;
    for (int p = 0; p < processes; ++p) {
        if (fork() == 0) {
            std::atomic<long> hashes{0};
            hash_until(end, hashes);
            const long done = hashes.load();
            _exit(write(counts[1], &done, sizeof done) == sizeof done ? 0 : 1);
        }
    }
    close(counts[1]);
    long total = 0;
    long done = 0;
    while (read(counts[0], &done, sizeof done) == sizeof done) total += done;
    while (wait(nullptr) > 0) {
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: server_pwhash_rate THREADS SECONDS [--processes]\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const int seconds = std::atoi(argv[2]);
    const bool processes = argc > 3 && std::strcmp(argv[3], "--processes") == 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const long hashes = processes ? in_processes(count, end) : in_threads(count, end);
    std::printf("%.1f\n", static_cast<double>(hashes) / seconds);
    return 0;
}
