#pragma once
// A few worker threads that read and decode picture files, so that a screen full of large
// pictures (the Gallery) never stalls a frame. Only pixels cross threads: the caller makes the
// textures on its own thread, where the renderer may upload and free them.
//
// At most `threads` pictures are decoded at once, and no more together than kWorkingBudgetBytes
// of pixels (as decode_working_bytes judges them; one alone may exceed it): a 4096 x 4096 PNG
// holds 64 MiB while it decodes, so two of them wait for each other, while thumbnails that
// decode scaled run side by side. A job whose `wanted` has expired by the time a worker
// reaches it, or gets room for it, is skipped, not decoded.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/image.hpp"

namespace mb {

class PictureDecoders {
  public:
    struct Job {
        std::uint64_t id = 0;
        std::filesystem::path file;
        int max_side = 0;
        std::weak_ptr<const void> wanted;
    };
    struct Result {
        std::uint64_t id = 0;
        bool decoded = false;               // false: skipped, nobody wanted it any more
        Image image;                        // empty when the file did not decode
        std::vector<Image> smaller_levels;  // its mipmaps (see mip_chain)
    };

    static constexpr std::size_t kWorkingBudgetBytes = std::size_t{96} << 20;

    explicit PictureDecoders(int threads);
    ~PictureDecoders();  // waits for the pictures being decoded; queued ones are dropped
    PictureDecoders(const PictureDecoders&) = delete;
    PictureDecoders& operator=(const PictureDecoders&) = delete;

    // The workers start with the first job.
    void submit(Job job);
    // The results finished since the last call, in the order they finished.
    std::vector<Result> take_finished();

  private:
    void start();
    void work();
    // Nothing when the job was given up while it waited for room.
    std::optional<Image> decode(const Job& job);

    const int thread_count_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a job queued, or stopping
    std::condition_variable room_;  // working bytes freed, or stopping
    std::size_t working_bytes_ = 0;
    std::deque<Job> queue_;
    std::vector<Result> finished_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace mb
