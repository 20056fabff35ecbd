#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace quillory::test {

struct RawAnswer {
    int status = 0;  // 0: no whole answer came
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string header(const std::string& lower_case_name) const;
};

// A TCP connection to 127.0.0.1 that sends bytes exactly as given, for requests no client
// library would send; answers are read with Beast's parser.
class RawConnection {
  public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the service has closed or reset the connection.
    bool send(std::string_view bytes);
    // The next answer, if one comes whole within `timeout`.
    RawAnswer read_answer(std::chrono::milliseconds timeout);
    // Whether an answer's first bytes are waiting (without waiting for them).
    bool answer_started();
    // Whether the service ends the connection (close or reset) within `timeout`.
    bool closed_within(std::chrono::milliseconds timeout);

  private:
    bool receive_some(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string pending_;
    bool ended_ = false;
};

// Whether something listens on 127.0.0.1:port (a connection opens), and whether the port is
// free to bind.
bool port_listening(int port);
bool port_free(int port);

// Whether this build (and so the service under test) runs under AddressSanitizer, whose
// quarantine keeps freed memory resident: memory bounds do not apply there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// The resident memory of a process, from /proc/PID/status.
std::size_t resident_kib(pid_t pid);

// Seconds a plain GET of `path` takes to answer (with a status), or a large number when it
// does not answer within `limit`.
double seconds_to_answer(int port, const std::string& path, std::chrono::milliseconds limit);

}  // namespace quillory::test
