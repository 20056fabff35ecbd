// The quads of a rounded rectangle against the 2D pass's own distance: every pixel the shape
// reaches is covered once, the flat interior only where the distance gives the fill whole, and
// the interior's edges on the block grid.

#include "platform/gfx/rect_quads.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace mb {
namespace {

// Checks rect_quads against a per-pixel model of a rounded rectangle. The first test walks the
// pixel centres in and around each shape, counts the rim and interior boxes that hold a centre,
// and compares this with the coverage and border share from shade(). The second checks the split
// by area on a big panel and by exact box on a small swatch. Boxes are half-open, so two that
// share an edge never both claim a pixel.
struct Case {
    std::string name;
    glm::vec2 position;
    glm::vec2 size;
    float radius;
    float border;
    // Where the 4-pixel grid starts: with y at 2, horizontal edges may lie at 2, 6, 10 and so on.
    glm::vec2 grid_origin{0.0f};
};

// The fill's share and the border's at a pixel centre, as the shape shader computes them.
struct Shading {
    float coverage;
    float in_border;
};

Shading shade(const Case& c, glm::vec2 p) {
    const glm::vec2 half = c.size * 0.5f;
    const glm::vec2 local = p - (c.position + half);
    // A radius cannot exceed half the shorter side: 30 on a height of 40 becomes 20.
    const float radius = std::min(c.radius, std::min(half.x, half.y));
    const glm::vec2 q = glm::abs(local) - half + radius;
    // Signed distance to the outline, negative inside. The first term measures from the corner
    // circle's centre, the second how deep a point lies within the straight sides.
    const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    // The edge fades over one pixel: coverage is 0.5 on the outline and 1 from half a pixel
    // inside. With a border of 4 its share is whole at d = -3.5 and gone at -4.5.
    return {std::clamp(0.5f - d, 0.0f, 1.0f),
            c.border > 0.0f ? std::clamp(d + c.border + 0.5f, 0.0f, 1.0f) : 0.0f};
}

bool holds(const PixelBox& box, glm::vec2 p) {
    return p.x >= box.min.x && p.x < box.max.x && p.y >= box.min.y && p.y < box.max.y;
}

bool on_grid(float v, float origin) {
    const float steps = (v - origin) / 4.0f;
    // Exact comparison is fine here, since dividing a float by four loses no digits.
    return steps == std::round(steps);
}

const std::vector<Case> kCases = {
    {"panel at whole pixels", {40.0f, 60.0f}, {907.0f, 730.0f}, 44.0f, 4.0f},
    {"panel at fractions", {20.3f, 30.6f}, {200.45f, 170.2f}, 12.0f, 3.0f},
    {"button", {18.0f, 1702.0f}, {250.0f, 96.0f}, 28.0f, 2.0f, {0.0f, 2.0f}},
    {"square corners, no border", {0.0f, 200.0f}, {256.0f, 56.0f}, 0.0f, 0.0f},
    {"radius larger than the height", {10.5f, 10.5f}, {300.0f, 40.0f}, 30.0f, 1.0f},
    {"border wider than the radius", {7.0f, 9.0f}, {120.0f, 90.0f}, 2.0f, 6.0f},
    {"swatch", {3.25f, 4.75f}, {20.0f, 20.0f}, 4.0f, 1.0f},
    {"pill", {0.0f, 0.0f}, {140.0f, 48.0f}, 24.0f, 2.0f},
};

TEST(RectQuads, CoverTheShapeOnceWithTheFlatInteriorOnlyWhereTheFillIsWhole) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const RectQuads quads = rect_quads(c.position, c.size, c.radius, c.border, c.grid_origin);
        int uncovered = 0, twice = 0, interior_not_fill = 0;
        // The margin also takes in the soft edge's outer pixels and overlaps outside the shape.
        const glm::ivec2 from = glm::ivec2(glm::floor(c.position)) - 3;
        const glm::ivec2 to = glm::ivec2(glm::ceil(c.position + c.size)) + 3;
        for (int y = from.y; y < to.y; ++y) {
            for (int x = from.x; x < to.x; ++x) {
                const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                int rim = 0, interior = 0;
                for (std::size_t i = 0; i < quads.rim_count; ++i) rim += holds(quads.rim[i], p);
                for (std::size_t i = 0; i < quads.interior_count; ++i) {
                    interior += holds(quads.interior[i], p);
                }
                const Shading s = shade(c, p);
                if (rim + interior > 1) ++twice;
                // Rim boxes may hold pixels the shape leaves empty; only the reverse is counted.
                if (rim + interior == 0 && s.coverage > 0.0f) ++uncovered;
                if (interior > 0 && (s.coverage < 1.0f || s.in_border > 0.0f)) ++interior_not_fill;
            }
        }
        EXPECT_EQ(uncovered, 0) << "pixels of the shape no quad covers";
        EXPECT_EQ(twice, 0) << "pixels blended twice";
        EXPECT_EQ(interior_not_fill, 0) << "flat pixels that are edge, corner or border";
        for (std::size_t i = 0; i < quads.interior_count; ++i) {
            const PixelBox& box = quads.interior[i];
            EXPECT_TRUE(on_grid(box.min.x, c.grid_origin.x) &&
                        on_grid(box.max.x, c.grid_origin.x) &&
                        on_grid(box.min.y, c.grid_origin.y) && on_grid(box.max.y, c.grid_origin.y))
                << "interior " << i << " off the block grid";
        }
    }
}

TEST(RectQuads, BigRectanglesAreMostlyFlatAndSmallOnesOneQuad) {
    const RectQuads panel = rect_quads({40.0f, 60.0f}, {907.0f, 730.0f}, 44.0f, 4.0f, {});
    float rim = 0.0f, interior = 0.0f;
    for (std::size_t i = 0; i < panel.rim_count; ++i) {
        const glm::vec2 s = panel.rim[i].max - panel.rim[i].min;
        rim += s.x * s.y;
    }
    for (std::size_t i = 0; i < panel.interior_count; ++i) {
        const glm::vec2 s = panel.interior[i].max - panel.interior[i].min;
        interior += s.x * s.y;
    }
    EXPECT_LT(rim, 0.1f * (rim + interior));

    const RectQuads swatch = rect_quads({3.25f, 4.75f}, {20.0f, 20.0f}, 4.0f, 1.0f, {});
    ASSERT_EQ(swatch.rim_count, 1u);
    EXPECT_EQ(swatch.interior_count, 0u);
    // The swatch spans 3.25 to 23.25 across and its edge reaches half a pixel further, to 2.75 and
    // 23.75. The outermost centres within are 3.5 and 23.5, hence 3 to 24; down, 4.25 to 25.25
    // gives 4 to 25.
    EXPECT_EQ(swatch.rim[0].min, glm::vec2(3.0f, 4.0f)) << "the pixels the soft edge reaches";
    EXPECT_EQ(swatch.rim[0].max, glm::vec2(24.0f, 25.0f));
}

}  // namespace
}  // namespace mb
