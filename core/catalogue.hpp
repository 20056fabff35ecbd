#pragma once
// The brick vocabulary and the fifteen built-in models. Plain data: readers of a record apply
// the documented default for any field that is left empty.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace marbleton {

inline constexpr float BRICK_UNIT = 0.48f;
inline constexpr float BRICK_HEIGHT = 0.576f;
inline constexpr float STUD_HEIGHT = 0.144f;

struct BrickDef {
    std::string type = "1x1";
    std::string color = "white";
    int gx = 0;
    int gy = 0;
    int gz = 0;
    int rot = 0;
};

struct StepDef {
    std::vector<BrickDef> bricks;
};

struct ModelDef {
    std::string id;
    std::optional<std::string> title;       // "Model" where shown when missing
    std::optional<std::string> tier;        // carried, read by no behaviour
    std::optional<std::string> collection;  // "Other" in the showroom when missing
    std::vector<StepDef> steps;
};

struct BrickTypeInfo {
    const char* id;
    int w;
    int d;
};

struct BrickColor {
    const char* name;
    glm::vec4 rgba;
};

// Order matters: the expert tray walks types and colours in these orders.
extern const std::array<BrickTypeInfo, 9> BRICK_TYPES;
extern const std::array<BrickColor, 8> BRICK_COLORS;

// Opaque pure white for a name that is not in the palette (not the palette's "white").
glm::vec4 brick_color(const std::string& name);

extern const std::vector<ModelDef> MODELS;

}  // namespace marbleton
