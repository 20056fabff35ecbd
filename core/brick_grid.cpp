// Grid arithmetic of the build plate: brick footprints and heights, the world position of a
// brick's body centre, and a model's horizontal bounds and centring offset. Pure functions
// apart from _brick_world_pos, which reads the offset of the model on the plate.

#include <algorithm>

#include "scripts/main.hpp"

namespace marbleton {

std::pair<int, int> Main::_brick_type_size(const std::string& brick_type, int rot) {
    int w = 1;
    int d = 1;
    for (const BrickTypeInfo& info : BRICK_TYPES) {
        if (brick_type == info.id) {
            w = info.w;
            d = info.d;
            break;
        }
    }
    // An odd number of quarter turns lays the footprint crosswise.
    const int turn = ((rot % 360) + 360) % 360;
    if (turn == 90 || turn == 270) std::swap(w, d);
    return {w, d};
}

float Main::_brick_height_for_type(const std::string& brick_type) {
    // Only the prefix counts, so an unknown "plate_..." is still one layer tall.
    if (brick_type.starts_with("plate") || brick_type.starts_with("tile")) return BRICK_HEIGHT;
    if (brick_type == "slope") return 2.0f * BRICK_HEIGHT;
    return 3.0f * BRICK_HEIGHT;
}

glm::vec3 Main::_brick_world_pos(int gx, int gy, int gz, const std::string& brick_type,
                                 int rot) const {
    const auto [w, d] = _brick_type_size(brick_type, rot);
    const double h = _brick_height_for_type(brick_type);
    const double x = (gx + w / 2.0) * BRICK_UNIT;
    const double z = (gy + d / 2.0) * BRICK_UNIT;
    const double y = gz * static_cast<double>(BRICK_HEIGHT) + h / 2.0;
    return model_offset +
           glm::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

ModelBounds Main::_compute_model_bounds(const ModelDef& model) {
    int min_x = 999;
    int min_y = 999;
    int max_x = -999;
    int max_y = -999;
    for (const StepDef& step : model.steps) {
        for (const BrickDef& brick : step.bricks) {
            const auto [w, d] = _brick_type_size(brick.type, brick.rot);
            min_x = std::min(min_x, brick.gx);
            min_y = std::min(min_y, brick.gy);
            max_x = std::max(max_x, brick.gx + w);
            max_y = std::max(max_y, brick.gy + d);
        }
    }
    if (min_x > max_x) return ModelBounds{0, 0, 1, 1};
    return ModelBounds{min_x, min_y, max_x, max_y};
}

glm::vec3 Main::_center_model_offset(const ModelBounds& bounds) {
    const double x = -(bounds.min_x + bounds.max_x) / 2.0 * BRICK_UNIT;
    const double z = -(bounds.min_y + bounds.max_y) / 2.0 * BRICK_UNIT;
    return {static_cast<float>(x), 0.0f, static_cast<float>(z)};
}

int Main::_count_model_bricks(const ModelDef& model) {
    int count = 0;
    for (const StepDef& step : model.steps) count += static_cast<int>(step.bricks.size());
    return count;
}

std::string Main::_tray_key(const std::string& brick_type, const std::string& color_name) {
    return brick_type + "|" + color_name;
}

}  // namespace marbleton
