// Faces that meet in one plane: where overlapping bricks share a face every pixel shows the
// later brick, and the build plate covers the border around it everywhere, from the build
// camera and from the showroom's orbit, zoomed out as far as the wheel goes.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::brick_at;
using testing::GameHarness;

struct OverlapCase {
    const char* what;
    BrickDef earlier;  // red
    BrickDef later;    // blue
    // The shared face: a corner on it and the two edges that span it, in world units
    // relative to the later brick's body centre, already kept clear of its edges.
    glm::vec3 corner;
    glm::vec3 across;
    glm::vec3 up;
};

// Bodies: a 2x2 is 0.96 wide and deep, every standard brick 1.728 tall, layers 0.576 apart.
const OverlapCase kCases[] = {
    // The upper brick's lower two thirds share its front face with the one below.
    {"stacked 2x2 on the next layer",
     brick_at("2x2", "red", 0, 0, 0),
     brick_at("2x2", "blue", 0, 0, 1),
     {-0.42f, -0.84f, 0.48f},
     {0.84f, 0.0f, 0.0f},
     {0.0f, 1.1f, 0.0f}},
    // A 1x1 inside the front-left corner of a 2x2 of an earlier step, on the same layer:
    // front face, side face and top face all coincide. (The plate's studs stand at cell
    // corners, in front of the lowest bit of the face.)
    {"1x1 inside a 2x2, front",
     brick_at("2x2", "red", 0, 0, 0),
     brick_at("1x1", "blue", 0, 1, 0),
     {-0.18f, -0.7f, 0.24f},
     {0.36f, 0.0f, 0.0f},
     {0.0f, 1.5f, 0.0f}},
    {"1x1 inside a 2x2, top",
     brick_at("2x2", "red", 0, 0, 0),
     brick_at("1x1", "blue", 0, 1, 0),
     {-0.2f, 0.864f, -0.2f},
     {0.09f, 0.0f, 0.0f},
     {0.0f, 0.0f, 0.09f}},
    // ... and the two bricks' studs on that cell stand in the same place.
    {"1x1 inside a 2x2, stud",
     brick_at("2x2", "red", 0, 0, 0),
     brick_at("1x1", "blue", 0, 1, 0),
     {-0.04f, 1.008f, -0.04f},
     {0.08f, 0.0f, 0.0f},
     {0.0f, 0.0f, 0.08f}},
};

struct View {
    const char* what;
    bool showroom;
    float wheel_steps;  // toward the player: zooms out
};

const View kViews[] = {{"build camera", false, 0.0f},
                       {"build camera zoomed out", false, -20.0f},
                       {"showroom", true, 0.0f},
                       {"showroom zoomed out", true, -20.0f}};

// Counts the sampled points of the face whose pixel is not the later brick's blue.
int foreign_pixels(GameHarness& h, const mb::Image& frame, const OverlapCase& c,
                   const glm::vec3& centre) {
    int foreign = 0;
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        for (int k = 0; k <= kSteps; ++k) {
            const float u = static_cast<float>(i) / kSteps;
            const float v = static_cast<float>(k) / kSteps;
            const glm::vec2 px = h.screen_of(centre + c.corner + u * c.across + v * c.up);
            const auto* p = frame.pixel(static_cast<int>(px.x), static_cast<int>(px.y));
            foreign += !(p[2] > p[0] + 40);
        }
    }
    return foreign;
}

// Shows the view: the model's framing, the showroom or not, the wheel's zoom.
void show(GameHarness& h, const View& view) {
    Main& g = h.game();
    g._frame_camera_on_model();
    g._build_full_model_solids();
    g.showroom_mode = view.showroom;
    g.showroom_yaw = 30.0f;
    g.showroom_pitch = -20.0f;
    if (view.wheel_steps != 0.0f) {
        h.platform().push_event(mb::MouseWheelEvent{{270.0f, 430.0f}, {0.0f, view.wheel_steps}});
    }
    h.step_frame();
}

TEST(CoplanarFaces, TheLaterBrickCoversEveryPixelOfASharedFace) {
    testing::HarnessOptions options;
    options.render = true;
    GameHarness h(options);
    Main& g = h.game();
    for (const OverlapCase& c : kCases) {
        ModelDef model;
        model.id = "overlap";
        model.steps = {StepDef{{c.earlier}}, StepDef{{c.later}}};
        for (const View& view : kViews) {
            g.current_model = model;
            g.model_bounds = Main::_compute_model_bounds(model);
            g.model_offset = Main::_center_model_offset(g.model_bounds);
            show(h, view);
            auto frame = h.step_frame(1.0f / 60.0f, true);
            ASSERT_TRUE(frame);
            const glm::vec3 centre =
                g._brick_world_pos(c.later.gx, c.later.gy, c.later.gz, c.later.type);
            EXPECT_EQ(foreign_pixels(h, *frame, c, centre), 0) << c.what << ", " << view.what;
            g.showroom_mode = false;
        }
    }
}

// The plate's top face lies in the plane of the border's top around it; the plate's green
// must show all over it, not the border's grey in stripes.
TEST(CoplanarFaces, ThePlateCoversTheBorderEverywhere) {
    testing::HarnessOptions options;
    options.render = true;
    GameHarness h(options);
    Main& g = h.game();
    ModelDef model;
    model.id = "one brick far off";
    model.steps = {StepDef{{brick_at("1x1", "red", 0, 0, 0)}}};
    g.current_model = model;
    g.model_bounds = Main::_compute_model_bounds(model);
    g.model_offset = Main::_center_model_offset(g.model_bounds);
    g._clear_build_nodes();
    h.platform().ui().root().visible = false;  // the plate's near part lies under the panels
    const glm::mat4 plate = g.build_root->global_transform();
    for (const View& view : kViews) {
        show(h, view);
        g._clear_build_nodes();
        auto frame = h.step_frame(1.0f / 60.0f, true);
        ASSERT_TRUE(frame);
        int grey = 0;
        constexpr int kSteps = 40;
        for (int i = 0; i <= kSteps; ++i) {
            for (int k = 0; k <= kSteps; ++k) {
                const float x = -3.9f + 7.8f * static_cast<float>(i) / kSteps;
                const float z = -3.9f + 7.8f * static_cast<float>(k) / kSteps;
                const glm::vec2 px = h.screen_of(glm::vec3(plate * glm::vec4(x, 0.0f, z, 1.0f)));
                if (px.x < 0.0f || px.y < 0.0f || px.x >= static_cast<float>(frame->width) ||
                    px.y >= static_cast<float>(frame->height)) {
                    continue;
                }
                const auto* p = frame->pixel(static_cast<int>(px.x), static_cast<int>(px.y));
                grey += !(p[1] > p[0] + 20 && p[1] > p[2] + 10);
            }
        }
        EXPECT_EQ(grey, 0) << view.what;
        g.showroom_mode = false;
    }
}

}  // namespace
}  // namespace marbleton
