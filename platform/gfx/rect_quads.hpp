#pragma once
// The quads that cover a rounded rectangle of the 2D pass. The rim is drawn with the signed
// distance (corners, border band, soft edge); the interior, a cross of pixels that distance
// would give the fill whole, is drawn flat: per pixel the distance costs half again as much.
// The outer edges are those of the pixels the soft edge reaches, no more; the inner edges lie
// on the grid of 4x4 blocks that a software rasteriser shades at a time, so that no block is
// shaded by a rim quad and an interior quad both. A small rectangle is one rim quad, which
// batches with its neighbours.

#include <array>
#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

namespace mb {

struct PixelBox {  // y down
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

struct RectQuads {
    std::array<PixelBox, 8> rim;
    std::size_t rim_count = 0;
    std::array<PixelBox, 3> interior;
    std::size_t interior_count = 0;
};

// border_width is 0 for a rectangle without a border. grid_origin: a corner of the 4x4 block
// grid in the pass's pixels (the grid starts at the framebuffer's bottom row).
RectQuads rect_quads(glm::vec2 position, glm::vec2 size, float corner_radius, float border_width,
                     glm::vec2 grid_origin);

// Appends to `out` the parts of box outside hole (box itself when they do not meet, nothing
// when hole covers it): up to four boxes, the bands above and below hole and its two sides.
void subtract_box(const PixelBox& box, const PixelBox& hole, std::vector<PixelBox>& out);

}  // namespace mb
