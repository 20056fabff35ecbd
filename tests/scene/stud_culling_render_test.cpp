// Hidden studs never leave a hole: every finished model, from the build camera and from the
// showroom's orbit, renders with its buried studs culled as with every stud drawn.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

// Shows every stud (the plate's too) and counts those that were hidden.
int show_all_studs(mb::Node3D& node) {
    int shown = 0;
    if ((node.name == "Stud" || node.name == "BaseplateStud") && !node.visible) {
        node.visible = true;
        ++shown;
    }
    for (const auto& child : node.children()) shown += show_all_studs(*child);
    return shown;
}

bool differs(const mb::Image& a, const mb::Image& b, int x, int y) {
    const std::uint8_t* p = a.pixel(x, y);
    const std::uint8_t* q = b.pixel(x, y);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int{p[c]} - int{q[c]}) > 2) return true;
    }
    return false;
}

// Pixels that changed together with all eight neighbours. A missing stud shows as such a
// patch even when it is a few pixels wide; a one-pixel seam where the edges of two bricks
// meet may go to either brick, depending on their drawing order, which culling changes.
int changed_patches(const mb::Image& a, const mb::Image& b) {
    int patches = 0;
    for (int y = 1; y + 1 < a.height; ++y) {
        for (int x = 1; x + 1 < a.width; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy) {
                for (int dx = -1; dx <= 1 && all; ++dx) all = differs(a, b, x + dx, y + dy);
            }
            patches += all;
        }
    }
    return patches;
}

struct View {
    const char* what;
    bool showroom;
    float yaw;
    float pitch;
};

const View kViews[] = {{"build camera", false, 0.0f, 0.0f},
                       {"showroom from the side", true, 75.0f, -12.0f},
                       {"showroom from above", true, 210.0f, -55.0f}};

TEST(StudCulling, CulledStudsLeaveNoHoleInAnyModel) {
    testing::HarnessOptions options;
    options.render = true;
    GameHarness h(options);
    Main& g = h.game();
    int hidden_in_all = 0;
    for (const ModelDef& model : MODELS) {
        for (const View& view : kViews) {
            g.current_model = model;
            g.model_bounds = Main::_compute_model_bounds(model);
            g.model_offset = Main::_center_model_offset(g.model_bounds);
            g._frame_camera_on_model();
            g._build_full_model_solids();
            g.showroom_mode = view.showroom;
            g.showroom_yaw = view.yaw;
            g.showroom_pitch = view.pitch;
            h.step_frame();
            const auto culled = h.step_frame(0.0f, true);
            ASSERT_TRUE(culled);
            const int hidden = show_all_studs(*h.platform().scene().root);
            hidden_in_all += hidden;
            const auto every_stud = h.step_frame(0.0f, true);
            ASSERT_TRUE(every_stud);
            EXPECT_EQ(changed_patches(*culled, *every_stud), 0)
                << model.id << ", " << view.what << ", " << hidden << " studs hidden";
            g.showroom_mode = false;
        }
    }
    EXPECT_GT(hidden_in_all, 0);
}

}  // namespace
}  // namespace marbleton
