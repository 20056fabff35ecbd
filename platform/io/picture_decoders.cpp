// The decode workers: one queue in, one list out, both under one lock held only to move jobs.

#include "platform/io/picture_decoders.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <utility>

#include "platform/io/image_decode.hpp"

namespace mb {

PictureDecoders::PictureDecoders(int threads) : thread_count_(std::max(threads, 1)) {}

PictureDecoders::~PictureDecoders() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void PictureDecoders::start() {
    // SDL_image sets up each format's library on its first use, unguarded: done here, before any
    // worker can race another to it.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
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
        Result result{job.id, !job.wanted.expired(), {}};
        if (result.decoded) result.image = decode_image_file(job.file, job.max_side);
        lock.lock();
        finished_.push_back(std::move(result));
    }
}

}  // namespace mb
