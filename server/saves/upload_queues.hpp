#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillory {

// One upload waiting for its turn, and then for its answer or its error.
struct QueuedUpload {
    QueuedUpload(const std::string& app, const nlohmann::json& upload, std::int64_t at)
        : app_slug(app), save(upload), now(at) {}

    const std::string& app_slug;
    const nlohmann::json& save;
    std::int64_t now;
    std::optional<nlohmann::json> answer;
    std::exception_ptr error;

    // Kept by UploadQueues.
    bool answered = false;
    bool writes = false;
    std::condition_variable woken;
};

// Uploads of one account take turns, so that a merge always reads the version before it.
// While one turn writes, the account's later uploads queue; the next turn takes every upload
// queued by then and writes them together, so a burst from one account costs one write per
// turn rather than one per upload. Each upload is answered only once its turn is over.
class UploadQueues {
  public:
    // Fills in each upload's answer or error; whatever it throws is every unanswered upload's
    // error.
    using Writer = std::function<void(std::int64_t account, std::vector<QueuedUpload*>& turn)>;

    // Returns when the upload has its answer or error, written by this thread or another.
    void submit(std::int64_t account, QueuedUpload& upload, const Writer& write);

  private:
    struct Queue {
        std::vector<QueuedUpload*> waiting;
        bool writing = false;
    };
    struct Stripe {
        std::mutex mutex;
        std::unordered_map<std::int64_t, Queue> queues;
    };
    static constexpr std::size_t kStripes = 64;
    std::array<Stripe, kStripes> stripes_;
};

}  // namespace quillory
