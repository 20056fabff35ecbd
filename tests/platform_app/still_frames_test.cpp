// A frame whose picture would be the one already shown is not drawn, and the loop then knows
// how long it may wait: every kind of change draws again, a timer asks for its frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "platform/app/platform.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/color_rect.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/texture_rect.hpp"

namespace mb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Fixture for a Platform on a headless 540 by 960 window with a manual clock: one box under a
// camera, and a label, a picture and a button that fill separate parts of the screen. A test
// changes one thing, steps a frame and asks whether it was drawn.
class StillFrames : public ::testing::Test {
  public:
    StillFrames()
        : platform(std::make_unique<HeadlessBackend>(glm::ivec2{540, 960}),
                   std::make_unique<ManualClock>(),
                   FileRoots{std::filesystem::temp_directory_path().string(),
                             std::filesystem::temp_directory_path().string()},
                   Platform::default_font_path()) {
        auto cam = std::make_shared<Camera3D>("Camera");
        cam->position = {0.0f, 0.0f, 5.0f};
        platform.scene().root->add_child(cam);
        platform.scene().camera = Handle<Camera3D>(cam);
        auto box = std::make_shared<MeshInstance3D>("Box");
        box->mesh = Mesh::box(glm::vec3(1.0f));
        box->material = std::make_shared<Material>();
        platform.scene().root->add_child(box);
        node = box.get();

        auto text = std::make_shared<Label>("Hello");
        text->set_anchors(0.0f, 0.0f, 1.0f, 0.1f);
        platform.ui().root().add_child(text);
        label = text.get();
        auto picture = std::make_shared<TextureRect>();
        picture->set_anchors(0.0f, 0.5f, 0.5f, 1.0f);
        picture->texture = std::make_shared<Texture>(Image(4, 4));
        platform.ui().root().add_child(picture);
        image = picture.get();
        auto press = std::make_shared<Button>("Press");
        press->set_anchors(0.5f, 0.5f, 1.0f, 1.0f);
        platform.ui().root().add_child(press);
        // The callback looks up on_frame at every frame instead of taking a copy at start, so a
        // test can put another function there later and the next step_frame runs it.
        platform.start({[] {}, [this](float) { on_frame(); }, [](const InputEvent&) {}});
    }
    // Frames until one draws nothing (bounded); false if none did.
    bool settle() {
        // 100 frames of 1/60 s make about 1.7 s, so a short animation can run out within the
        // bound, while a screen that keeps redrawing ends the loop with false.
        for (int i = 0; i < 100; ++i) {
            platform.step_frame(kFrame);
            if (platform.nothing_to_draw()) return true;
        }
        return false;
    }
    // The cast holds because the constructor gave the platform a HeadlessBackend.
    HeadlessBackend& headless() { return static_cast<HeadlessBackend&>(platform.backend()); }

    Platform platform;
    // The raw pointers below own nothing. They stay usable only while the scene and the UI tree
    // hold the objects, so a test must not remove these from their parents and then use them.
    MeshInstance3D* node = nullptr;
    Label* label = nullptr;
    TextureRect* image = nullptr;
    std::function<void()> on_frame = [] {};
};

TEST_F(StillFrames, AStillScreenDrawsOnceAndThenNothing) {
    platform.step_frame(kFrame);
    EXPECT_TRUE(platform.last_frame_drawn()) << "the first frame";
    platform.step_frame(kFrame);
    EXPECT_FALSE(platform.last_frame_drawn());
    EXPECT_TRUE(platform.nothing_to_draw());
    EXPECT_GT(platform.seconds_to_next_frame(), 0.1) << "waits for an event";
}

TEST_F(StillFrames, EveryKindOfChangeDrawsTheNextFrame) {
    // The cases share one fixture and run in this order, so their changes add up: showing the node
    // again is a change only because the case before hid it.
    const struct {
        const char* name;
        std::function<void(StillFrames&)> change;
    } cases[] = {
        {"a node moves", [](StillFrames& t) { t.node->position.x += 0.01f; }},
        {"a node turns", [](StillFrames& t) { t.node->rotation_degrees.y += 1.0f; }},
        {"a node hides", [](StillFrames& t) { t.node->visible = false; }},
        {"a node shows again", [](StillFrames& t) { t.node->visible = true; }},
        {"a material's alpha", [](StillFrames& t) { t.node->material->albedo.w -= 0.01f; }},
        {"a material's texture",
         [](StillFrames& t) {
             t.node->material->texture = std::make_shared<Texture>(Image(2, 2));
         }},
        {"another mesh of the same kind",
         [](StillFrames& t) { t.node->mesh = Mesh::box(glm::vec3(1.0f)); }},
        {"the camera moves", [](StillFrames& t) { t.platform.scene().camera->position.z += 0.5f; }},
        {"the background", [](StillFrames& t) { t.platform.scene().background_top.x -= 0.1f; }},
        {"a label's text", [](StillFrames& t) { t.label->text += "!"; }},
        // A new picture may take the freed one's memory: it must still count as new.
        {"a picture replaced by another of the same size",
         [](StillFrames& t) { t.image->texture = std::make_shared<Texture>(Image(4, 4)); }},
        {"a picture edited in place", [](StillFrames& t) { t.image->texture->edit(); }},
        {"the window's size",
         [](StillFrames& t) {
             // The width goes from 540 to 600 and stays there for the cases that follow.
             t.headless().resize({600, 960});
         }},
        {"a tween",
         [](StillFrames& t) {
             // The value goes evenly from 1 to 2, so the first step already alters the scale. The
             // lambda may keep a reference to the fixture, which lives until the last settle().
             t.platform.tweens().method([&t](float x) { t.node->scale.x = x; }, 1.0f, 2.0f, 0.1f,
                                        Ease::linear);
         }},
        {"a press on a button",
         [](StillFrames& t) {
             // In the window of 600 by 960 left by the resize, the button covers x 300 to 600 and
             // y 480 to 960, so (400, 700) hits it. No release follows, so the button is left
             // held.
             t.platform.push_event(
                 MouseButtonEvent{MouseButton::left, {400.0f, 700.0f}, true, false});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen must be still before the change, or a frame drawn for the previous case would
        // pass for this one.
        ASSERT_TRUE(settle());
        c.change(*this);
        platform.step_frame(kFrame);
        EXPECT_TRUE(platform.last_frame_drawn());
        EXPECT_FALSE(platform.nothing_to_draw());
        // After a drawn frame the wait is zero, since only a further frame can tell whether the
        // picture has stopped changing.
        EXPECT_EQ(platform.seconds_to_next_frame(), 0.0) << "at the display's pace";
    }
    // The last change must come to rest too, which no later case would check.
    ASSERT_TRUE(settle());
}

TEST_F(StillFrames, AnInputThatChangesNothingDrawsNothing) {
    ASSERT_TRUE(settle());
    // The point lies between the label, which ends at y 96, and the picture, which starts at y
    // 480, so the wheel has no widget of this fixture under it.
    platform.push_event(MouseWheelEvent{{100.0f, 300.0f}, {0.0f, 1.0f}});
    platform.step_frame(kFrame);
    EXPECT_FALSE(platform.last_frame_drawn());
}

TEST_F(StillFrames, ARequestedFrameSetsTheWaitAndTheEarliestRequestCounts) {
    // A request of 0.0 differs from the others: nothing is drawn, yet the loop may not count as
    // still, because another frame is due at once.
    const struct {
        const char* name;
        std::vector<double> requests;
        double expected_wait;
        bool still;
    } cases[] = {
        {"a timer", {0.2}, 0.2, true},
        {"the earliest of two", {0.3, 0.1}, 0.1, true},
        {"work elsewhere: at the display's pace", {0.3, 0.0}, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settle());
        // The lambda holds c by reference, so it has to be replaced before the loop moves on to
        // the next case.
        on_frame = [&] {
            for (double seconds : c.requests) platform.request_frame_within(seconds);
        };
        platform.step_frame(kFrame);
        EXPECT_FALSE(platform.last_frame_drawn());
        EXPECT_DOUBLE_EQ(platform.seconds_to_next_frame(), c.expected_wait);
        EXPECT_EQ(platform.nothing_to_draw(), c.still);
        // Asked for by each frame anew: a frame that asks nothing waits for events again.
        on_frame = [] {};
        platform.step_frame(kFrame);
        // A request left over from the frame before would give at most the first value in the
        // list, so a longer wait shows that it was forgotten.
        EXPECT_GT(platform.seconds_to_next_frame(), c.requests.front());
    }
}

// A sound output that lets its device go after a quiet while is asked again when it said.
class ClosingLater final : public AudioOutput {
  public:
    void load(SoundMaker) override {}
    void play(const SoundRequest&) override {}
    void set_silenced(bool) override {}
    // A positive answer is the number of seconds after which the output wants to be polled again,
    // and a negative one asks for nothing.
    double poll() override {
        ++polls;
        return answer;
    }
    double answer = 2.5;
    int polls = 0;
};

TEST_F(StillFrames, ASoundOutputWaitingToCloseGetsItsFrame) {
    auto output = std::make_unique<ClosingLater>();
    // The reference is taken before the pointer is moved into the platform, which owns the output
    // from then on.
    ClosingLater& audio = *output;
    platform.set_audio(std::move(output));
    ASSERT_TRUE(settle());
    EXPECT_GT(audio.polls, 0);
    // The output asks for 2.5 s, but the wait is the smaller of that and the 0.5 s bound. With
    // 0.25 the output's own time wins.
    EXPECT_DOUBLE_EQ(platform.seconds_to_next_frame(), 0.5) << "the wake-up's own bound";
    audio.answer = 0.25;
    platform.step_frame(kFrame);
    EXPECT_DOUBLE_EQ(platform.seconds_to_next_frame(), 0.25);
    EXPECT_TRUE(platform.nothing_to_draw());
    // A negative answer must not win as the earliest time: the wait goes back to 0.5.
    audio.answer = -1.0;
    platform.step_frame(kFrame);
    EXPECT_DOUBLE_EQ(platform.seconds_to_next_frame(), 0.5);
}

}  // namespace
}  // namespace mb
