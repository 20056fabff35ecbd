#pragma once
// Files replaced whole (replace_file_atomic) off the frame loop: the flush to disk that makes
// the replacement survive a crash can take tens of milliseconds, hundreds while other programs
// write. Writes run one at a time on a thread of their own, in the order given; each one's
// done(written) runs on the frame loop's thread, in poll() or finish(). Destruction waits for
// every write asked for (the last save must reach the disk) but runs no done.
//
// In the browser, which has no threads here, replace() writes at once and poll() runs done.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mb {

class FileReplacer {
  public:
    using Done = std::function<void(bool written)>;

    FileReplacer();
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    void replace(std::filesystem::path path, std::string content, Done done = {});
    // Runs the done of the writes that have finished, oldest first.
    void poll();
    // Waits for every write asked for, then runs their done.
    void finish();
    // Writes asked for whose done has not run yet.
    bool busy() const { return unfinished_ > 0; }

  private:
    struct Write {
        std::filesystem::path path;
        std::string content;
        Done done;
        bool written = false;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Write> waiting_;               // not written yet
    std::deque<Write> finished_;              // written (or failed), done not run yet
    [[maybe_unused]] bool stopping_ = false;  // the browser's form has no thread to stop
    std::size_t unfinished_ = 0;              // frame loop's count: asked for, done not run
    std::thread thread_;
};

}  // namespace mb
