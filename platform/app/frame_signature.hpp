#pragma once
// Everything a frame's picture depends on, folded into one number: the drawable size, the
// scene's visible nodes (transforms, meshes, materials, lights, the camera, the environment)
// and the 2D draw list. Two frames with the same signature show the same pixels, so the
// second need not be drawn. Pictures and meshes count by their serial and revision, never by
// address, so a new one in a freed one's memory still reads as a change.

#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/scene/scene_objects.hpp"
#include "platform/ui/draw_list.hpp"

namespace mb {

std::uint64_t frame_signature(const Scene& scene, const DrawList& ui, glm::ivec2 viewport);

}  // namespace mb
