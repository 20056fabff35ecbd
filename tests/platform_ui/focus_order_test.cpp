// Keyboard focus across several text inputs: Tab and Shift+Tab along the tree order, skipping
// what is hidden or on its way out, scrolling the next input into view, and the keyboard
// request that lasts while any input has focus.

#include <gtest/gtest.h>

#include "platform/ui/box_container.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/line_edit.hpp"
#include "platform/ui/scroll_area.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

// A sign-in form: two fields, a button, a hidden field, a field being removed, a third field
// nested deeper, and a submit callback per field.
class FocusOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto form = tree->root().make_child<VBox>("Form");
        form->set_full_rect();
        email = form->make_child<LineEdit>("Email", "EmailInput");
        password = form->make_child<LineEdit>("Password", "PasswordInput");
        password->secret = true;
        form->make_child<Button>("Sign In", "SignInButton");
        auto hidden = form->make_child<LineEdit>("Hidden", "HiddenInput");
        hidden->visible = false;
        form->make_child<LineEdit>("Leaving", "LeavingInput")->queue_free();
        auto row = form->make_child<HBox>("Row");
        code = row->make_child<LineEdit>("Code", "CodeInput");
        for (LineEdit* edit : {email.get(), password.get(), code.get()}) {
            edit->on_submitted = [this, edit](const std::string& text) {
                submitted.push_back(edit->name + "=" + text);
            };
        }
        tree->on_text_focus_changed = [this](bool on) { keyboard.push_back(on); };
        tree->layout();
    }

    bool press(Key key, bool shift = false) {
        return tree->dispatch(KeyEvent{key, true, {}, shift});
    }
    std::string focused_name() const {
        return tree->focused() ? tree->focused()->name : std::string("none");
    }

    std::unique_ptr<UiTree> tree = test::make_tree({540, 960});
    std::shared_ptr<LineEdit> email;
    std::shared_ptr<LineEdit> password;
    std::shared_ptr<LineEdit> code;
    std::vector<std::string> submitted;
    std::vector<bool> keyboard;
};

TEST_F(FocusOrderTest, TabAndShiftTabWalkTheVisibleInputsInTreeOrder) {
    ASSERT_TRUE(test::tap(*tree, test::centre(*email)));
    struct Move {
        bool shift;
        const char* lands_on;
    };
    const Move moves[] = {
        {false, "PasswordInput"}, {false, "CodeInput"},    {false, "EmailInput"},  // wraps
        {true, "CodeInput"},      {true, "PasswordInput"}, {true, "EmailInput"},
    };
    for (const Move& move : moves) {
        EXPECT_TRUE(press(Key::tab, move.shift));
        EXPECT_EQ(focused_name(), move.lands_on) << (move.shift ? "Shift+Tab" : "Tab");
    }
    // Moving between inputs keeps the one keyboard request; leaving them all ends it.
    EXPECT_EQ(keyboard, std::vector<bool>{true});
    EXPECT_TRUE(press(Key::escape));
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
    // Tab never reaches the game while nothing is focused.
    EXPECT_FALSE(press(Key::tab));
    EXPECT_EQ(focused_name(), "none");
}

TEST_F(FocusOrderTest, TypingAndEnterGoToTheFocusedInputOnly) {
    ASSERT_TRUE(test::tap(*tree, test::centre(*email)));
    tree->dispatch(TextInputEvent{"me@example.com"});
    press(Key::tab);
    tree->dispatch(TextInputEvent{"secret pw"});
    EXPECT_TRUE(press(Key::enter));
    EXPECT_EQ(email->text(), "me@example.com");
    EXPECT_EQ(password->text(), "secret pw");
    EXPECT_EQ(submitted, std::vector<std::string>{"PasswordInput=secret pw"});
    // Focus given by the game itself counts the same as a press.
    tree->set_focus(code.get());
    tree->dispatch(TextInputEvent{"42"});
    EXPECT_EQ(code->text(), "42");
    EXPECT_EQ(keyboard, std::vector<bool>{true});
}

TEST_F(FocusOrderTest, HidingOrRemovingTheFocusedInputEndsTheKeyboardRequest) {
    ASSERT_TRUE(test::tap(*tree, test::centre(*password)));
    password->visible = false;
    tree->layout();
    EXPECT_EQ(focused_name(), "none");
    password->visible = true;
    tree->layout();
    ASSERT_TRUE(test::tap(*tree, test::centre(*code)));
    code->parent()->remove_child(code.get());
    tree->layout();
    EXPECT_EQ(focused_name(), "none");
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false, true, false}));
    // What is gone is skipped by Tab too.
    ASSERT_TRUE(test::tap(*tree, test::centre(*email)));
    press(Key::tab);
    press(Key::tab);
    EXPECT_EQ(focused_name(), "EmailInput");
}

TEST(FocusOrderScroll, TabScrollsTheNextInputIntoView) {
    auto tree = test::make_tree({540, 400});
    auto area = tree->root().make_child<ScrollArea>(ScrollAxis::vertical, "Scroll");
    area->set_full_rect();
    auto list = area->make_child<VBox>("List");
    std::vector<std::shared_ptr<LineEdit>> fields;
    for (int i = 0; i < 12; ++i) {
        fields.push_back(list->make_child<LineEdit>("Field", "Field" + std::to_string(i)));
        fields.back()->custom_minimum_size = {0.0f, 52.0f};
    }
    tree->layout();
    ASSERT_TRUE(test::tap(*tree, test::centre(*fields[0])));
    const Rect view = area->get_global_rect();
    for (std::size_t i = 1; i < fields.size(); ++i) {
        tree->dispatch(KeyEvent{Key::tab, true, {}, false});
        tree->layout();
        const Rect r = fields[i]->get_global_rect();
        EXPECT_GE(r.position.y, view.position.y - 0.5f) << i;
        EXPECT_LE(r.end().y, view.end().y + 0.5f) << i;
    }
    EXPECT_GT(area->scroll(), 0.0f);
    // Wrapping to the first scrolls back up.
    tree->dispatch(KeyEvent{Key::tab, true, {}, false});
    tree->layout();
    EXPECT_EQ(tree->focused(), fields[0].get());
    EXPECT_FLOAT_EQ(area->scroll(), 0.0f);
}

}  // namespace
}  // namespace mb
