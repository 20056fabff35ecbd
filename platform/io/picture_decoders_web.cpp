// The browser's form of the decode workers: the page is not cross-origin isolated (which
// threads would need), so pictures are decoded on the main thread, one per call of
// take_finished() and so one per frame, in the order they were asked for. A job nobody wants
// any more is skipped as on the workers.

#include <utility>

#include "platform/io/files.hpp"
#include "platform/io/image_decode.hpp"
#include "platform/io/image_scale.hpp"
#include "platform/io/picture_decoders.hpp"

namespace mb {

PictureDecoders::PictureDecoders(int threads) : thread_count_(threads) {}

PictureDecoders::~PictureDecoders() = default;

void PictureDecoders::submit(Job job) {
    queue_.push_back(std::move(job));
}

std::vector<PictureDecoders::Result> PictureDecoders::take_finished() {
    std::vector<Result> done;
    while (!queue_.empty()) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (job.wanted.expired()) {
            done.push_back({job.id, false, {}, {}});
            continue;
        }
        const std::optional<std::vector<std::uint8_t>> bytes = read_file_bytes(job.file);
        Image image = bytes ? decode_image(*bytes, job.max_side) : Image{};
        std::vector<Image> levels = mip_chain(image);
        done.push_back({job.id, true, std::move(image), std::move(levels)});
        break;  // one decode a frame
    }
    return done;
}

}  // namespace mb
