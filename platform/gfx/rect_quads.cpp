// Rim and interior quads of a rounded rectangle; see rect_quads.hpp.

#include "platform/gfx/rect_quads.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace mb {

namespace {

constexpr float kBlock = 4.0f;
// Below this the interior is not worth quads (and a draw call) of its own: small rectangles
// (swatches, icons in a grid) stay one quad each and batch together.
constexpr float kLeastInterior = 48.0f;

float block_up(float v, float origin) {
    return origin + std::ceil((v - origin) / kBlock) * kBlock;
}

float block_down(float v, float origin) {
    return origin + std::floor((v - origin) / kBlock) * kBlock;
}

void add(std::size_t& count, auto& boxes, float x0, float y0, float x1, float y1) {
    if (x1 <= x0 || y1 <= y0) return;
    boxes[count++] = {{x0, y0}, {x1, y1}};
}

}  // namespace

RectQuads rect_quads(glm::vec2 position, glm::vec2 size, float corner_radius, float border_width,
                     glm::vec2 grid_origin) {
    RectQuads quads;
    const glm::vec2 end = position + size;
    // A pixel whose centre is half a pixel or more outside has no coverage.
    const glm::vec2 outer_min = glm::floor(position);
    const glm::vec2 outer_max = glm::ceil(end);
    // A pixel centre this far inside the nearest edge is past the border band and the soft
    // edge (a pixel of margin against rounding); as far inside as the radius from both edges
    // it is past the corner too.
    const float band = std::max(border_width, 0.0f) + 1.0f;
    const float corner = std::max(corner_radius, band);
    const glm::vec2 o = grid_origin;
    // The cross: a column between the corners from band to band, a row between them.
    const float column_x0 = block_up(position.x + corner, o.x);
    const float column_x1 = block_down(end.x - corner, o.x);
    const float column_y0 = block_up(position.y + band, o.y);
    const float column_y1 = block_down(end.y - band, o.y);
    if (column_x1 - column_x0 < kLeastInterior || column_y1 - column_y0 < kLeastInterior) {
        add(quads.rim_count, quads.rim, outer_min.x, outer_min.y, outer_max.x, outer_max.y);
        return quads;
    }
    float row_x0 = std::min(block_up(position.x + band, o.x), column_x0);
    float row_x1 = std::max(block_down(end.x - band, o.x), column_x1);
    float row_y0 = block_up(position.y + corner, o.y);
    float row_y1 = block_down(end.y - corner, o.y);
    if (row_y1 <= row_y0 || row_x0 >= column_x0) {  // no room for the row's wings
        row_x0 = column_x0;
        row_x1 = column_x1;
        row_y0 = row_y1 = column_y0;
    }
    auto rim = [&](float x0, float y0, float x1, float y1) {
        add(quads.rim_count, quads.rim, x0, y0, x1, y1);
    };
    rim(outer_min.x, outer_min.y, outer_max.x, column_y0);  // top, with the corners' tops
    rim(outer_min.x, column_y1, outer_max.x, outer_max.y);  // bottom
    rim(outer_min.x, column_y0, row_x0, column_y1);         // left and right bands
    rim(row_x1, column_y0, outer_max.x, column_y1);
    rim(row_x0, column_y0, column_x0, row_y0);  // the corners beside the column
    rim(row_x0, row_y1, column_x0, column_y1);
    rim(column_x1, column_y0, row_x1, row_y0);
    rim(column_x1, row_y1, row_x1, column_y1);
    auto interior = [&](float x0, float y0, float x1, float y1) {
        add(quads.interior_count, quads.interior, x0, y0, x1, y1);
    };
    interior(column_x0, column_y0, column_x1, column_y1);
    interior(row_x0, row_y0, column_x0, row_y1);
    interior(column_x1, row_y0, row_x1, row_y1);
    return quads;
}

void subtract_box(const PixelBox& box, const PixelBox& hole, std::vector<PixelBox>& out) {
    const glm::vec2 lo = glm::max(box.min, hole.min);
    const glm::vec2 hi = glm::min(box.max, hole.max);
    if (hi.x <= lo.x || hi.y <= lo.y) {
        out.push_back(box);
        return;
    }
    auto piece = [&out](float x0, float y0, float x1, float y1) {
        if (x1 > x0 && y1 > y0) out.push_back({{x0, y0}, {x1, y1}});
    };
    piece(box.min.x, box.min.y, box.max.x, lo.y);
    piece(box.min.x, hi.y, box.max.x, box.max.y);
    piece(box.min.x, lo.y, lo.x, hi.y);
    piece(hi.x, lo.y, box.max.x, hi.y);
}

}  // namespace mb
