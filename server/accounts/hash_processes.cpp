/*
 * Runs Argon2id hashing and verification in a fixed set of forked child processes, each reached
 * over its own socket pair. A request leases an idle child, sends one operation, reads one answer
 * and gives the child back, so a socket carries one exchange at a time. The mutex guards the idle
 * list and the live count, not the exchange itself. A child that fails is retired and not
 * replaced; work that gets no answer is done in the calling thread.
 */
#include "server/accounts/hash_processes.hpp"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace quillory {

namespace {

// Framing on the socket: an operation byte, then fields as a 4-byte length and the bytes.
// Answers: '1' with one field, '0' for a false verification or a failed hash.
constexpr char kHash = 'h';
constexpr char kVerify = 'v';
constexpr char kYes = '1';
constexpr char kNo = '0';
// Caps the length a peer may announce, so that read_field refuses a bad one before it allocates
// memory for it.
constexpr std::uint32_t kMaxField = 1 << 16;

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return; without it SIGPIPE could end the process.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// End of file counts as failure even at the first byte, which is how a child notices that the
// parent has closed its socket.
bool read_all(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The length travels in native byte order, which is enough because both ends are forks of one
// program. "abc" goes out as four length bytes and then three bytes of text.
bool write_field(int fd, const std::string& field) {
    const std::uint32_t size = static_cast<std::uint32_t>(field.size());
    return write_all(fd, reinterpret_cast<const char*>(&size), sizeof size) &&
           write_all(fd, field.data(), field.size());
}

bool read_field(int fd, std::string& field) {
    std::uint32_t size = 0;
    if (!read_all(fd, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxField)
        return false;
    field.resize(size);
    return read_all(fd, field.data(), size);
}

// A field follows the status even for '0', where it is empty, so the reader takes the same steps
// for both answers.
bool answer(int fd, const std::optional<std::string>& result) {
    const char status = result ? kYes : kNo;
    return write_all(fd, &status, 1) && write_field(fd, result.value_or(""));
}

// The child's whole life: requests in, answers out, until the parent closes the socket.
[[noreturn]] void serve_requests(int fd) {
    // Linux sends this signal when the thread that forked the child ends, so the pool must be
    // built on a thread that outlives its use.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGINT, SIG_IGN);  // a terminal's Ctrl+C is the parent's to handle
    char operation = 0;
    std::string first;
    std::string second;
    std::string third;
    for (;;) {
        if (!read_all(fd, &operation, 1)) break;
        std::optional<std::string> result;
        if (operation == kHash && read_field(fd, first) && read_field(fd, second) &&
            read_field(fd, third)) {
            result = argon2id_hash(first, {std::stoull(second), std::stoull(third)});
        } else if (operation == kVerify && read_field(fd, first) && read_field(fd, second)) {
            // A match has no data to return; the present but empty string is what makes answer()
            // send '1'.
            if (argon2id_verify(first, second)) result = std::string();
        } else {
            // After an unknown operation or a broken field the position in the stream is lost, so
            // the child ends and the parent sees the socket close.
            break;
        }
        if (!answer(fd, result)) break;
    }
    _exit(0);  // no exit handlers: they belong to the parent
}

}  // namespace

HashProcesses::HashProcesses(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
            throw std::runtime_error("cannot make a socket for a hashing process");
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]);
            close(ends[1]);
            throw std::runtime_error("cannot start a hashing process");
        }
        if (pid == 0) {
            close(ends[0]);
            // fork also copied the parent's ends of the earlier sockets. Left open here, they
            // would keep those children from seeing end of file when the parent closes its own
            // copies.
            for (const Child& earlier : children_) close(earlier.socket);
            serve_requests(ends[1]);
        }
        close(ends[1]);
        children_.push_back({ends[0], pid});
        idle_.push_back(i);
        ++live_;
    }
}

HashProcesses::~HashProcesses() {
    // Close all the sockets first: that ends the children's read loops, and the waits below would
    // otherwise block on children still waiting for requests.
    for (const Child& child : children_)
        if (child.socket >= 0) close(child.socket);
    for (const Child& child : children_)
        if (child.pid > 0) waitpid(child.pid, nullptr, 0);
}

// Runs without the mutex, which works because a leased index is not in idle_ and so no other call
// touches this child. The kill has to precede waitpid, which could otherwise wait on a hung child.
void HashProcesses::retire(std::size_t leased) {
    Child& child = children_[leased];
    close(child.socket);
    kill(child.pid, SIGKILL);  // a child that stopped answering may still be running
    waitpid(child.pid, nullptr, 0);
    child = {};
    std::fprintf(stderr, "a hashing process ended; hashing in request threads for its share\n");
}

HashProcesses::Outcome HashProcesses::call(char operation, const std::vector<std::string>& fields) {
    std::size_t leased = 0;
    {
        std::unique_lock lock(mutex_);
        // Wakes for a free child or when none is left alive. An empty idle list after the wait
        // therefore means no children, and the empty outcome sends the caller to its own thread.
        returned_.wait(lock, [&] { return !idle_.empty() || live_ == 0; });
        if (idle_.empty()) return {};
        leased = idle_.back();
        idle_.pop_back();
    }
    const int fd = children_[leased].socket;
    bool ok = write_all(fd, &operation, 1);
    for (const std::string& field : fields) ok = ok && write_field(fd, field);
    char status = 0;
    std::string result;
    ok = ok && read_all(fd, &status, 1) && read_field(fd, result);
    if (!ok) retire(leased);
    {
        const std::lock_guard lock(mutex_);
        // Only a completed exchange returns the index. After a failure it stays off the list for
        // good: with two children, live_ drops to 1 and later calls share the other one.
        if (ok)
            idle_.push_back(leased);
        else
            --live_;
    }
    // Every waiter looks again: the last child's retirement sends them all to their threads.
    if (ok)
        returned_.notify_one();
    else
        returned_.notify_all();
    if (!ok) return {};
    // A '0' is a real answer, a failed hash or a password that does not match, and must stay
    // distinct from no answer, which triggers the fallback.
    if (status != kYes) return {true, std::nullopt};
    return {true, std::move(result)};
}

std::optional<std::string> HashProcesses::hash(const std::string& password,
                                               const Argon2Cost& cost) {
    Outcome outcome =
        call(kHash, {password, std::to_string(cost.memory_kib), std::to_string(cost.passes)});
    // An answered failure is passed on as an empty result and not tried again; only a missing
    // answer is computed here, at the same cost.
    return outcome.answered ? std::move(outcome.result) : argon2id_hash(password, cost);
}

bool HashProcesses::verify(const std::string& encoded, const std::string& password) {
    const Outcome outcome = call(kVerify, {encoded, password});
    return outcome.answered ? outcome.result.has_value() : argon2id_verify(encoded, password);
}

}  // namespace quillory
