#pragma once
// Sizing decoded pictures: the size kept for a max side and the pixel cap, and the final step
// from a decoded surface to an RGBA image of that size.

#include <vector>

#include "platform/base/image.hpp"
#include "platform/io/image_codecs.hpp"

namespace mb {

// The size to keep: no side over max_side (0 or less: no limit) and no more pixels than
// kMaxPicturePixels, aspect kept, never larger than the picture itself, at least 1 x 1.
PictureSize fitted(PictureSize size, int max_side);

// The surface as RGBA rows, scaled down to fitted(its size, max_side); empty when SDL fails.
Image image_from_surface(SurfacePtr surface, int max_side);

// A copy of the picture scaled down the same way, for a smaller copy of one already decoded.
Image scaled_image(const Image& image, int max_side);

// Mipmap levels 1 .. down to 1 x 1, as OpenGL sizes them (each side halved, rounded down, at
// least 1), each pixel the mean of the 2 x 2 it covers; empty for an empty picture.
std::vector<Image> mip_chain(const Image& image);

}  // namespace mb
