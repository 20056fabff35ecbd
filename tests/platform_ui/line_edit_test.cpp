// Typing, caret movement, UTF-8-safe deletion, paste, masking, placeholder and focus of
// LineEdit, driven through the tree's input routing.

#include <gtest/gtest.h>

#include "platform/ui/line_edit.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

class LineEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        edit = tree->root().make_child<LineEdit>("Email");
        edit->set_offsets(20, 20, 320, 72);
        edit->on_text_changed = [this](const std::string& t) { changes.push_back(t); };
        edit->on_submitted = [this](const std::string& t) { submitted.push_back(t); };
        tree->on_text_focus_changed = [this](bool on) { keyboard.push_back(on); };
        tree->layout();
    }

    bool type(const std::string& text) { return tree->dispatch(TextInputEvent{text}); }
    bool press(Key key, std::string text = {}) {
        return tree->dispatch(KeyEvent{key, true, std::move(text)});
    }
    void focus() { ASSERT_TRUE(test::tap(*tree, test::centre(*edit))); }

    // Tints of the glyph quads drawn for the field.
    std::vector<glm::vec4> drawn_tints() {
        DrawList list;
        tree->draw(list);
        std::vector<glm::vec4> tints;
        for (const DrawCommand& cmd : list.commands) {
            if (const auto* image = std::get_if<DrawImage>(&cmd)) tints.push_back(image->tint);
        }
        return tints;
    }

    std::unique_ptr<UiTree> tree = test::make_tree({540, 960});
    std::shared_ptr<LineEdit> edit;
    std::vector<std::string> changes;
    std::vector<std::string> submitted;
    std::vector<bool> keyboard;
};

TEST_F(LineEditTest, FocusComesFromAPressOnItAndGoesWithAPressElsewhere) {
    EXPECT_FALSE(type("x"));  // nothing focused: the game gets it
    EXPECT_TRUE(edit->text().empty());
    focus();
    EXPECT_TRUE(edit->has_focus());
    EXPECT_EQ(keyboard, std::vector<bool>{true});
    EXPECT_FALSE(test::tap(*tree, {400, 600}));  // the 3D view below gets the press
    EXPECT_FALSE(edit->has_focus());
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
    focus();
    edit->visible = false;  // a field hidden while focused hands the keyboard back
    tree->layout();
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false, true, false}));
}

TEST_F(LineEditTest, TypingCaretMovesAndMultiByteDeletion) {
    focus();
    EXPECT_TRUE(type("a"));
    EXPECT_TRUE(type("\xC3\xA9"));  // é
    EXPECT_TRUE(type("b"));
    EXPECT_EQ(edit->text(),
              "a\xC3\xA9"
              "b");
    EXPECT_EQ(edit->caret(), 3u);
    press(Key::left);
    press(Key::backspace);  // removes the two bytes of é together
    EXPECT_EQ(edit->text(), "ab");
    EXPECT_EQ(edit->caret(), 1u);
    press(Key::home);
    type("\xE2\x98\x85");  // ★ at the start
    press(Key::del);       // removes the a after it
    EXPECT_EQ(edit->text(),
              "\xE2\x98\x85"
              "b");
    press(Key::end);
    press(Key::right);
    EXPECT_EQ(edit->caret(), 2u);
    press(Key::home);
    press(Key::backspace);  // nothing before the caret
    EXPECT_EQ(edit->text(),
              "\xE2\x98\x85"
              "b");
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "a\xC3\xA9",
                                                 "a\xC3\xA9"
                                                 "b",
                                                 "ab",
                                                 "\xE2\x98\x85"
                                                 "ab",
                                                 "\xE2\x98\x85"
                                                 "b"}));
}

TEST_F(LineEditTest, PasteInsertsAtTheCaretWithoutLineBreaks) {
    focus();
    type("ac");
    press(Key::left);
    EXPECT_TRUE(press(Key::paste, "b\r\nX"));
    EXPECT_EQ(edit->text(), "abXc");
    EXPECT_EQ(edit->caret(), 3u);
    edit->max_length = 5;
    press(Key::paste, "123");
    EXPECT_EQ(edit->text(), "abX1c");
}

TEST_F(LineEditTest, SecretModeShowsOneBulletPerCodePoint) {
    edit->secret = true;
    edit->set_text("abc");
    EXPECT_EQ(edit->display_text(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    edit->set_text("\xC3\xA9");
    EXPECT_EQ(edit->display_text(), "\xE2\x80\xA2");
    EXPECT_EQ(edit->text(), "\xC3\xA9");
}

TEST_F(LineEditTest, PlaceholderShowsOnlyWhileEmpty) {
    const std::vector<glm::vec4> empty = drawn_tints();
    ASSERT_EQ(empty.size(), 5u);  // "Email"
    for (const glm::vec4& tint : empty) EXPECT_EQ(tint, edit->placeholder_color);
    edit->set_text("me");
    const std::vector<glm::vec4> typed = drawn_tints();
    ASSERT_EQ(typed.size(), 2u);
    for (const glm::vec4& tint : typed) EXPECT_EQ(tint, edit->font_color);
}

TEST_F(LineEditTest, EnterSubmitsAndKeysNeverReachTheGameWhileFocused) {
    focus();
    type("me@example.com");
    EXPECT_TRUE(press(Key::enter));
    EXPECT_EQ(submitted, std::vector<std::string>{"me@example.com"});
    EXPECT_TRUE(press(Key::tab));
    EXPECT_TRUE(press(Key::escape));  // gives the focus up
    EXPECT_FALSE(edit->has_focus());
    EXPECT_FALSE(press(Key::enter));
}

TEST_F(LineEditTest, PressPlacesTheCaretNearestToIt) {
    edit->set_text("abcdef");
    tree->layout();
    const Rect& r = edit->get_global_rect();
    ASSERT_TRUE(test::tap(*tree, {r.position.x + 1, r.position.y + r.size.y / 2}));
    EXPECT_EQ(edit->caret(), 0u);
    ASSERT_TRUE(test::tap(*tree, {r.end().x - 2, r.position.y + r.size.y / 2}));
    EXPECT_EQ(edit->caret(), 6u);
}

}  // namespace
}  // namespace mb
