// The brick vocabulary: the nine brick types with their footprints and the eight-colour
// palette. Both tables are ordered; the expert tray walks them in this order.

#include "core/catalogue.hpp"

namespace marbleton {

const std::array<BrickTypeInfo, 9> BRICK_TYPES = {{
    {"1x1", 1, 1},
    {"1x2", 1, 2},
    {"2x2", 2, 2},
    {"2x4", 2, 4},
    {"1x4", 1, 4},
    {"1x6", 1, 6},
    {"slope", 2, 1},  // wide rather than deep, unlike "1x2"
    {"plate_1x2", 1, 2},
    {"tile_1x1", 1, 1},
}};

const std::array<BrickColor, 8> BRICK_COLORS = {{
    {"red", {0.82f, 0.18f, 0.14f, 1.0f}},
    {"blue", {0.18f, 0.42f, 0.82f, 1.0f}},
    {"yellow", {0.92f, 0.78f, 0.12f, 1.0f}},
    {"green", {0.22f, 0.62f, 0.28f, 1.0f}},
    {"white", {0.95f, 0.96f, 0.98f, 1.0f}},
    {"orange", {0.92f, 0.48f, 0.12f, 1.0f}},
    {"black", {0.12f, 0.12f, 0.14f, 1.0f}},
    {"transparent", {0.75f, 0.85f, 0.95f, 0.55f}},
}};

glm::vec4 brick_color(const std::string& name) {
    for (const BrickColor& color : BRICK_COLORS) {
        if (name == color.name) return color.rgba;
    }
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace marbleton
