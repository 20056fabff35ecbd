#include "server/http/access_log.hpp"

#include <ctime>

namespace quillory {

std::string loggable(const std::string& text) {
    constexpr std::size_t kMaxChars = 80;
    std::string out;
    for (const char c : text) {
        if (out.size() == kMaxChars) {
            out += "...";
            break;
        }
        out += (c > ' ' && c < 0x7F) ? c : '?';
    }
    return out.empty() ? "-" : out;
}

void AccessLog::write(const AccessEntry& e) {
    if (!out_) return;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const std::lock_guard lock(mutex_);
    std::fprintf(out_, "%s id=%s addr=%s %s %s %d %.2fms\n", stamp, e.request_id.c_str(),
                 loggable(e.remote_addr).c_str(), loggable(e.method).c_str(),
                 loggable(e.route).c_str(), e.status, e.milliseconds);
    std::fflush(out_);
}

}  // namespace quillory
