#include "server/saves/upload_queues.hpp"

namespace quillory {

void UploadQueues::submit(std::int64_t account, QueuedUpload& upload, const Writer& write) {
    Stripe& stripe = stripes_[static_cast<std::uint64_t>(account) % kStripes];
    std::unique_lock lock(stripe.mutex);
    // A node of the map stays in place while other accounts come and go; this one is erased
    // only by the turn that finds it empty.
    Queue& queue = stripe.queues[account];
    queue.waiting.push_back(&upload);
    if (queue.writing) {
        upload.woken.wait(lock, [&] { return upload.answered || upload.writes; });
        if (upload.answered) return;
    }
    queue.writing = true;
    std::vector<QueuedUpload*> turn;
    turn.swap(queue.waiting);
    lock.unlock();

    try {
        write(account, turn);
    } catch (...) {
        for (QueuedUpload* queued : turn)
            if (!queued->answer && !queued->error) queued->error = std::current_exception();
    }

    lock.lock();
    for (QueuedUpload* queued : turn) {
        queued->answered = true;
        if (queued != &upload) queued->woken.notify_one();
    }
    if (queue.waiting.empty()) {
        stripe.queues.erase(account);
    } else {
        QueuedUpload& next = *queue.waiting.front();
        next.writes = true;
        next.woken.notify_one();
    }
}

}  // namespace quillory
