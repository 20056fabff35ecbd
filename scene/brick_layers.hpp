#pragma once
// Catalogue bricks may overlap and share faces. Two coplanar faces leave the depth test to
// chance, which shows as flickering stripes, so every brick is drawn a hair larger than each
// earlier brick it shares a face with: its face then lies just in front, and the later brick
// wins as it would in the real toy.

#include <vector>

#include "core/catalogue.hpp"

namespace marbleton {

// How far a brick's faces move out per layer, in world units: a fraction of a pixel at the
// closest framing, yet several depth-buffer steps at the farthest zoom.
inline constexpr float kBrickLayerOutset = 0.002f;

// For each brick in build order: 0 when it shares no face with an earlier brick, else one
// more than the highest layer among the earlier bricks it shares a face with.
std::vector<int> coplanar_layers(const std::vector<BrickDef>& bricks);

// The bricks of every step in build order.
std::vector<BrickDef> bricks_in_build_order(const ModelDef& model);

}  // namespace marbleton
