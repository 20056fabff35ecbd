// The picture decoder on any bytes, at a thumbnail's side: no crash, no leak, and nothing comes
// back larger than the side asked for.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/io/image_decode.hpp"

namespace {

constexpr int kThumbnailSide = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const mb::Image image = mb::decode_image(std::span(data, size), kThumbnailSide);
    if (image.empty()) return 0;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (std::max(image.width, image.height) > kThumbnailSide || image.rgba.size() != pixels * 4) {
        std::abort();
    }
    return 0;
}
