#pragma once
// What the 2D control layer asks the renderer to draw, in drawing order, in framebuffer pixels
// (origin top-left, y down). Text arrives as textured quads cut from the glyph atlas.

#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/base/texture.hpp"

namespace mb {

struct DrawRect {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
    glm::vec4 fill{0.0f};
    float corner_radius = 0.0f;
    glm::vec4 border_color{0.0f};
    float border_width = 0.0f;
};

struct DrawImage {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
    TexturePtr texture;
    glm::vec2 uv_min{0.0f};
    glm::vec2 uv_max{1.0f};
    glm::vec4 tint{1.0f};  // multiplies the texture's colour and alpha
};

// Limits later commands to a rectangle, intersected with the enclosing clip, until popped.
struct DrawClipPush {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
};
struct DrawClipPop {};

using DrawCommand = std::variant<DrawRect, DrawImage, DrawClipPush, DrawClipPop>;

struct DrawList {
    std::vector<DrawCommand> commands;
    void clear() { commands.clear(); }
    template <class T>
    void add(T command) {
        commands.emplace_back(std::move(command));
    }
};

}  // namespace mb
