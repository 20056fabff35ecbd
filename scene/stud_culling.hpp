#pragma once
// Studs buried in the brick above them can never be seen, yet on a software rasteriser each
// one still costs its triangles' setup and a pass over its pixels before the depth test
// throws them away. A stud is hidden while the part of it above its own brick lies wholly
// inside the body of a brick at rest; anything moving (a pop-in, a brick being taken away)
// hides nothing, so no frame can show a hole.

#include <utility>
#include <vector>

#include "platform/scene/node3d.hpp"

namespace marbleton {

// Each brick under `solids` is a root with a "Body" child and "Stud" children (see
// brick_visuals.cpp); `plate_studs` are more studs on the plate, siblings of `solids`. Sets
// every stud's visibility: hidden when covered, shown otherwise.
void cull_covered_studs(const mb::Node3D& solids, const std::vector<mb::Node3D*>& plate_studs);

// What the culling depends on: the bricks under `solids` still in play and whether each
// is at rest. Culling again is needed only when this changes.
std::vector<std::pair<const mb::Node3D*, bool>> stud_cover_state(const mb::Node3D& solids);

}  // namespace marbleton
