// The decode workers: one queue in, one list out, both under one lock held only to move jobs.

#include "platform/io/picture_decoders.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/io/files.hpp"
#include "platform/io/image_decode.hpp"
#include "platform/io/image_scale.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mb {

namespace {

// A burst of large decodes leaves the workers' heaps large; glibc can give that back.
void return_free_heap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

PictureDecoders::PictureDecoders(int threads) : thread_count_(std::max(threads, 1)) {}

PictureDecoders::~PictureDecoders() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void PictureDecoders::start() {
    for (int i = 0; i < thread_count_; ++i) {
        threads_.emplace_back([this] {
            work();
            SDL_TLSCleanup();  // SDL's per-thread error text, freed on its own threads only
        });
    }
}

void PictureDecoders::submit(Job job) {
    if (threads_.empty()) start();
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<PictureDecoders::Result> PictureDecoders::take_finished() {
    const std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

void PictureDecoders::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        std::optional<Image> image;
        if (!job.wanted.expired()) image = decode(job);
        // Here rather than where the picture is uploaded: on the frame's thread they cost a
        // frame or more for a large picture.
        std::vector<Image> levels = image ? mip_chain(*image) : std::vector<Image>{};
        lock.lock();
        finished_.push_back(
            {job.id, image.has_value(), image ? std::move(*image) : Image{}, std::move(levels)});
        if (queue_.empty() && working_bytes_ == 0) {
            lock.unlock();
            return_free_heap();
            lock.lock();
        }
    }
}

std::optional<Image> PictureDecoders::decode(const Job& job) {
    const std::optional<std::vector<std::uint8_t>> bytes = read_file_bytes(job.file);
    if (!bytes) return Image{};
    const std::size_t cost = decode_working_bytes(*bytes, job.max_side);
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return stopping_ || working_bytes_ == 0 || working_bytes_ + cost <= kWorkingBudgetBytes;
        });
        if (stopping_ || job.wanted.expired()) return std::nullopt;
        working_bytes_ += cost;
    }
    Image image = decode_image(*bytes, job.max_side);
    {
        const std::lock_guard lock(mutex_);
        working_bytes_ -= cost;
    }
    room_.notify_all();
    return image;
}

}  // namespace mb
