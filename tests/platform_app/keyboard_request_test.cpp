// The platform asks its backend for text input (the on-screen keyboard) exactly while a text
// input has focus, and where that input is; the headless backend remembers the requests and
// holds copied text for tests of whole screens.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/platform.hpp"
#include "platform/ui/line_edit.hpp"

namespace mb {
namespace {

TEST(KeyboardRequest, FollowsTheFocusOfTextInputsThroughTheFrameLoop) {
    auto backend = std::make_unique<HeadlessBackend>(glm::ivec2{540, 960});
    const HeadlessBackend& headless = *backend;
    const auto temp = std::filesystem::temp_directory_path();
    Platform platform(std::move(backend), std::make_unique<ManualClock>(), FileRoots{temp, temp},
                      Platform::default_font_path());
    auto field = platform.ui().root().make_child<LineEdit>("Email", "EmailInput");
    field->set_offsets(20, 20, 320, 72);
    platform.start({[] {}, [](float) {}, [](const InputEvent&) {}});
    const auto tap = [&](glm::vec2 at) {
        platform.push_event(TouchEvent{1, at, true});
        platform.push_event(TouchEvent{1, at, false});
        platform.step_frame(0.016f);
    };

    platform.step_frame(0.016f);
    EXPECT_FALSE(headless.text_input_on());
    tap({100.0f, 40.0f});
    EXPECT_TRUE(headless.text_input_on());
    platform.push_event(TextInputEvent{"me"});
    platform.step_frame(0.016f);
    EXPECT_EQ(field->text(), "me");
    tap({270.0f, 700.0f});
    EXPECT_FALSE(headless.text_input_on());
    tap({100.0f, 40.0f});
    field->queue_free();
    platform.step_frame(0.016f);
    EXPECT_FALSE(headless.text_input_on());
}

TEST(KeyboardRequest, TellsWhereTheFocusedInputIsInPixelsAndHoldsCopiedText) {
    auto backend = std::make_unique<HeadlessBackend>(glm::ivec2{540, 960});
    HeadlessBackend& headless = *backend;
    const auto temp = std::filesystem::temp_directory_path();
    Platform platform(std::move(backend), std::make_unique<ManualClock>(), FileRoots{temp, temp},
                      Platform::default_font_path());
    auto field = platform.ui().root().make_child<LineEdit>("Email", "EmailInput");
    field->set_anchors(0.0f, 1.0f, 1.0f, 1.0f);  // along the bottom, where a keyboard rises
    field->set_offsets(20, -80, -20, -20);
    platform.start({[] {}, [](float) {}, [](const InputEvent&) {}});
    platform.step_frame(0.016f);
    EXPECT_FALSE(headless.text_input_rect().has_value());
    platform.push_event(TouchEvent{1, {270, 920}, true});
    platform.push_event(TouchEvent{1, {270, 920}, false});
    platform.step_frame(0.016f);
    ASSERT_TRUE(headless.text_input_rect().has_value());
    EXPECT_EQ(headless.text_input_rect()->position, glm::vec2(20, 880));
    EXPECT_EQ(headless.text_input_rect()->size, glm::vec2(500, 60));

    platform.push_event(TextInputEvent{"me@home"});
    platform.push_event(KeyEvent{Key::select_all, true, {}});
    platform.push_event(KeyEvent{Key::copy, true, {}});
    platform.step_frame(0.016f);
    EXPECT_EQ(headless.clipboard_text(), "me@home");

    // The window turns landscape: the input moves and the keyboard hears of it.
    headless.resize({960, 540});
    platform.step_frame(0.016f);
    EXPECT_EQ(headless.text_input_rect()->position.y, 460.0f);
}

// A password field asks for a masked keyboard (a phone then offers its password manager), and
// focus moving on to a plain field asks for a plain one again, without the keyboard closing.
TEST(KeyboardRequest, SaysWhetherTheFocusedInputIsMasked) {
    auto backend = std::make_unique<HeadlessBackend>(glm::ivec2{540, 960});
    const HeadlessBackend& headless = *backend;
    const auto temp = std::filesystem::temp_directory_path();
    Platform platform(std::move(backend), std::make_unique<ManualClock>(), FileRoots{temp, temp},
                      Platform::default_font_path());
    auto email = platform.ui().root().make_child<LineEdit>("Email", "EmailInput");
    email->set_offsets(20, 20, 320, 72);
    auto password = platform.ui().root().make_child<LineEdit>("Password", "PasswordInput");
    password->set_offsets(20, 100, 320, 152);
    password->secret = true;
    platform.start({[] {}, [](float) {}, [](const InputEvent&) {}});
    platform.step_frame(0.016f);
    const auto focus = [&](LineEdit& field) {
        platform.ui().set_focus(&field);
        platform.step_frame(0.016f);
    };

    focus(*password);
    EXPECT_TRUE(headless.text_input_on());
    EXPECT_TRUE(headless.text_input_masked());
    focus(*email);
    EXPECT_TRUE(headless.text_input_on());
    EXPECT_FALSE(headless.text_input_masked());
    focus(*password);
    EXPECT_TRUE(headless.text_input_masked());
}

}  // namespace
}  // namespace mb
