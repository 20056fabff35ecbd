#include "scene/brick_layers.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr double kTolerance = 1e-6;

// A brick's body as an axis-aligned box: x across, y up, z toward the player. A slope's tilt
// is left out; its box is what it shares with its neighbours.
struct Box {
    std::array<double, 3> lo;
    std::array<double, 3> hi;
};

Box body_box(const BrickDef& brick) {
    const auto [w, d] = Main::_brick_type_size(brick.type, brick.rot);
    const double x = brick.gx * static_cast<double>(BRICK_UNIT);
    const double y = brick.gz * static_cast<double>(BRICK_HEIGHT);
    const double z = brick.gy * static_cast<double>(BRICK_UNIT);
    return {{x, y, z},
            {x + w * static_cast<double>(BRICK_UNIT), y + Main::_brick_height_for_type(brick.type),
             z + d * static_cast<double>(BRICK_UNIT)}};
}

bool same(double a, double b) {
    return std::abs(a - b) < kTolerance;
}

// Open intervals that overlap by more than a point.
bool overlap(const Box& a, const Box& b, int axis) {
    return std::min(a.hi[axis], b.hi[axis]) - std::max(a.lo[axis], b.lo[axis]) > kTolerance;
}

// Two faces on one plane, turned the same way, covering some common area.
bool share_a_face(const Box& a, const Box& b) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!same(a.lo[axis], b.lo[axis]) && !same(a.hi[axis], b.hi[axis])) continue;
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        if (overlap(a, b, u) && overlap(a, b, v)) return true;
    }
    return false;
}

}  // namespace

std::vector<int> coplanar_layers(const std::vector<BrickDef>& bricks) {
    std::vector<Box> boxes;
    boxes.reserve(bricks.size());
    for (const BrickDef& brick : bricks) boxes.push_back(body_box(brick));
    std::vector<int> layers(bricks.size(), 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (share_a_face(boxes[i], boxes[j])) layers[i] = std::max(layers[i], layers[j] + 1);
        }
    }
    return layers;
}

std::vector<BrickDef> bricks_in_build_order(const ModelDef& model) {
    std::vector<BrickDef> bricks;
    for (const StepDef& step : model.steps)
        bricks.insert(bricks.end(), step.bricks.begin(), step.bricks.end());
    return bricks;
}

}  // namespace marbleton
