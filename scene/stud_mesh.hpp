#pragma once
// The stud's mesh: an upright cylinder without its bottom cap, which sits on the brick or the
// plate and can never be seen. Sixteen sides keep its outline round to a fifth of a pixel
// at the closest framing while a software rasteriser sets up a third fewer triangles.

#include <memory>

#include "platform/scene/mesh.hpp"

namespace marbleton {

inline constexpr int kStudSides = 16;

std::shared_ptr<mb::Mesh> stud_mesh(float radius, float height);

}  // namespace marbleton
