// Typing, caret movement, selection, UTF-8-safe deletion, paste, copy and cut, masking,
// placeholder, focus of LineEdit and where it tells the keyboard it is, driven through the
// tree's input routing.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/ui/line_edit.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

// Drives a LineEdit through the tree's dispatch, as a finger and a keyboard would, and checks its
// text, caret and selection along with what its callbacks report. The fixture records edits,
// submissions and focus changes in vectors, which the tests compare as whole histories. Keys reach
// the field only while it has focus, so tests press it with focus() before they type. Strings are
// UTF-8, but caret and selection positions count code points. A table of editing cases runs
// through LineEditEditing on the same fixture, and the drawing tests read the field's appearance
// back from a DrawList.
class LineEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        edit = tree->root().make_child<LineEdit>("Email");
        edit->set_offsets(20, 20, 320, 72);
        // Only edits made through input arrive here; set_text leaves the list empty, so tests can
        // set a starting text without spoiling the count.
        edit->on_text_changed = [this](const std::string& t) { changes.push_back(t); };
        edit->on_submitted = [this](const std::string& t) { submitted.push_back(t); };
        tree->on_text_focus_changed = [this](bool on) { keyboard.push_back(on); };
        // Gives the field its rectangle, from which focus() takes the point to tap.
        tree->layout();
    }

    bool type(const std::string& text) { return tree->dispatch(TextInputEvent{text}); }
    // The text carries the clipboard content for a paste and stays empty for other keys. Shift
    // cannot be given here, so tests that need it dispatch a KeyEvent themselves.
    bool press(Key key, std::string text = {}) {
        return tree->dispatch(KeyEvent{key, true, std::move(text)});
    }
    // A failed ASSERT leaves only this helper, not the calling test, though the failure is still
    // recorded.
    void focus() { ASSERT_TRUE(test::tap(*tree, test::centre(*edit))); }

    // Tints of the glyph quads drawn for the field.
    std::vector<glm::vec4> drawn_tints() {
        DrawList list;
        tree->draw(list);
        std::vector<glm::vec4> tints;
        for (const DrawCommand& cmd : list.commands) {
            // Each letter is drawn as one image, so the number of tints is also the number of
            // letters shown; rectangles are skipped.
            if (const auto* image = std::get_if<DrawImage>(&cmd)) tints.push_back(image->tint);
        }
        return tints;
    }

    std::unique_ptr<UiTree> tree = test::make_tree({540, 960});
    std::shared_ptr<LineEdit> edit;
    std::vector<std::string> changes;
    std::vector<std::string> submitted;
    // One entry for each change: true when a field gains the focus, false when it is lost.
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
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(edit->text(),
              "a\xC3\xA9"
              "b");
    // Three code points, although the text is four bytes long.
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
    // Right at the end of the text stays put: the star and the b make two code points.
    EXPECT_EQ(edit->caret(), 2u);
    press(Key::home);
    press(Key::backspace);  // nothing before the caret
    EXPECT_EQ(edit->text(),
              "\xE2\x98\x85"
              "b");
    // Six edits, six entries. Caret moves and the backspace at the very start change nothing and
    // so report nothing.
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
    // Both line break characters are dropped, so bX goes in between a and c and the caret moves
    // from 1 to 3.
    EXPECT_TRUE(press(Key::paste, "b\r\nX"));
    EXPECT_EQ(edit->text(), "abXc");
    EXPECT_EQ(edit->caret(), 3u);
    edit->max_length = 5;
    // Four of the five places are taken, so only the 1 fits. A paste that is too long is cut
    // short, not refused.
    press(Key::paste, "123");
    EXPECT_EQ(edit->text(), "abX1c");
}

TEST_F(LineEditTest, CopyAndCutTakeTheSelectionButNeverAPassword) {
    std::vector<std::string> copies;
    tree->on_copy = [&copies](const std::string& t) { copies.push_back(t); };
    edit->set_text(
        "a\xE2\x82\xAC"
        "bc");
    focus();
    press(Key::copy);  // nothing selected: the clipboard keeps what it had
    EXPECT_TRUE(copies.empty());
    press(Key::home);
    // The last member is Shift. Two steps from the start select the a and the euro sign, two code
    // points in four bytes.
    tree->dispatch(KeyEvent{Key::right, true, {}, true});
    tree->dispatch(KeyEvent{Key::right, true, {}, true});
    EXPECT_TRUE(press(Key::copy));
    EXPECT_EQ(copies, std::vector<std::string>{"a\xE2\x82\xAC"});
    EXPECT_EQ(edit->selection(), (std::pair<std::size_t, std::size_t>{0, 2}));
    // Copying is no edit, and neither was set_text above.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(press(Key::cut));
    EXPECT_EQ(copies, (std::vector<std::string>{"a\xE2\x82\xAC", "a\xE2\x82\xAC"}));
    EXPECT_EQ(edit->text(), "bc");
    EXPECT_EQ(changes, std::vector<std::string>{"bc"});

    edit->secret = true;
    press(Key::select_all);
    // With secret set both keys are still consumed, so the game does not see them, but nothing
    // reaches on_copy. Cut must not delete either, or the text would be gone with no copy of it.
    EXPECT_TRUE(press(Key::copy));
    EXPECT_TRUE(press(Key::cut));
    EXPECT_EQ(copies.size(), 2u);
    EXPECT_EQ(edit->text(), "bc");
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(LineEditTest, TellsWhereItIsWhenFocusedAndWhenItMoves) {
    std::vector<Rect> told;
    tree->on_text_focus_moved = [&told](const Rect& r) { told.push_back(r); };
    tree->layout();
    EXPECT_TRUE(told.empty());  // nothing focused
    focus();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].position, glm::vec2(20, 20));
    // The field's offsets give 320 - 20 = 300 by 72 - 20 = 52, in pixels because the scale is 1.
    EXPECT_EQ(told[0].size, glm::vec2(300, 52));
    tree->layout();
    EXPECT_EQ(told.size(), 1u);  // unmoved: nothing new
    // New offsets reach the rectangle, and with it the callback, through the next layout().
    edit->set_offsets(20, 600, 320, 652);
    tree->layout();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].position, glm::vec2(20, 600));
    // Focus lost and gained again: the keyboard is told anew even though nothing moved.
    test::tap(*tree, {400, 300});
    focus();
    EXPECT_EQ(told.size(), 3u);
}

TEST_F(LineEditTest, SecretModeShowsOneBulletPerCodePoint) {
    edit->secret = true;
    edit->set_text("abc");
    EXPECT_EQ(edit->display_text(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    edit->set_text("\xC3\xA9");
    // The é is two bytes but one code point, hence one bullet. Masking affects the display alone;
    // text() keeps the real content.
    EXPECT_EQ(edit->display_text(), "\xE2\x80\xA2");
    EXPECT_EQ(edit->text(), "\xC3\xA9");
}

TEST_F(LineEditTest, PlaceholderShowsOnlyWhileEmpty) {
    const std::vector<glm::vec4> empty = drawn_tints();
    ASSERT_EQ(empty.size(), 5u);  // "Email"
    for (const glm::vec4& tint : empty) EXPECT_EQ(tint, edit->placeholder_color);
    edit->set_text("me");
    const std::vector<glm::vec4> typed = drawn_tints();
    // Two glyphs for the two letters, so none of the placeholder's five is still drawn.
    ASSERT_EQ(typed.size(), 2u);
    for (const glm::vec4& tint : typed) EXPECT_EQ(tint, edit->font_color);
}

TEST_F(LineEditTest, EnterSubmitsAndKeysNeverReachTheGameWhileFocused) {
    focus();
    type("me@example.com");
    EXPECT_TRUE(press(Key::enter));
    EXPECT_EQ(submitted, std::vector<std::string>{"me@example.com"});
    // Enter left the focus in place, and Tab is consumed too, even though the test expects no
    // effect from it on the text.
    EXPECT_TRUE(press(Key::tab));
    EXPECT_TRUE(press(Key::escape));  // gives the focus up
    EXPECT_FALSE(edit->has_focus());
    EXPECT_FALSE(press(Key::enter));
}

TEST_F(LineEditTest, PressPlacesTheCaretNearestToIt) {
    edit->set_text("abcdef");
    tree->layout();
    const Rect& r = edit->get_global_rect();
    // One pixel inside the left edge is before the first letter.
    ASSERT_TRUE(test::tap(*tree, {r.position.x + 1, r.position.y + r.size.y / 2}));
    EXPECT_EQ(edit->caret(), 0u);
    // This point lies beyond the last letter, where the caret stops at the text's end, 6.
    ASSERT_TRUE(test::tap(*tree, {r.end().x - 2, r.position.y + r.size.y / 2}));
    EXPECT_EQ(edit->caret(), 6u);
}

// One keyboard step: typed text, or a key (with Shift when asked).
using Step = InputEvent;
// These helpers let a table row mix typed text and keys in one list of events.
Step typed(std::string text) {
    return TextInputEvent{std::move(text)};
}
Step key(Key k) {
    return KeyEvent{k, true, {}, false};
}
Step shifted(Key k) {
    return KeyEvent{k, true, {}, true};
}
// The clipboard text travels in the event itself, so no real clipboard is involved.
Step paste(std::string clip) {
    return KeyEvent{Key::paste, true, std::move(clip), false};
}

// The first fields after the name set up the field, steps are then dispatched in order, and the
// rest is the expected outcome. A max_length of 0 means no limit. Caret and selection are in code
// points, and a selection with equal ends is empty.
struct EditCase {
    const char* name;
    std::string start;
    bool secret;
    std::size_t max_length;
    std::vector<Step> steps;
    std::string text;
    std::size_t caret;
    std::pair<std::size_t, std::size_t> selection;
    std::size_t edits;  // on_text_changed calls
};

// LineEditTest is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class LineEditEditing : public LineEditTest, public ::testing::WithParamInterface<EditCase> {
  protected:
    // TestBody is pure virtual in Test, so this makes the class concrete. The class that TEST_P
    // generates overrides it again with the real body.
    void TestBody() override {}
};

// Must be defined above the table, whose rows use it: objects in one source file are initialised
// in order of definition.
const std::string kEuro = "\xE2\x82\xAC";  // three bytes, one code point

// Every row starts with the caret at the end. In the shift_left row, two shifted steps from 4
// select 2 to 4, and X replaces cd, leaving abX with the caret at 3 after one edit. Under
// max_length 4, replacing abcd frees all four places first, so 1234 fits. A paste of line breaks
// alone has nothing to insert, so the selection stays and no edit is counted.
const EditCase kEditCases[] = {
    {"select_all_then_typing_replaces",
     "hello",
     false,
     0,
     {key(Key::select_all), typed("w")},
     "w",
     1,
     {1, 1},
     1},
    {"select_all_then_backspace_clears",
     "hello",
     false,
     0,
     {key(Key::select_all), key(Key::backspace)},
     "",
     0,
     {0, 0},
     1},
    {"select_all_then_delete_clears",
     "hello",
     false,
     0,
     {key(Key::select_all), key(Key::del)},
     "",
     0,
     {0, 0},
     1},
    {"select_all_then_paste_replaces",
     "hello",
     false,
     0,
     {key(Key::select_all), paste("new\n")},
     "new",
     3,
     {3, 3},
     1},
    {"select_all_of_nothing_is_harmless",
     "",
     false,
     0,
     {key(Key::select_all), key(Key::backspace), typed("a")},
     "a",
     1,
     {1, 1},
     1},
    {"shift_left_selects_what_typing_replaces",
     "abcd",
     false,
     0,
     {shifted(Key::left), shifted(Key::left), typed("X")},
     "abX",
     3,
     {3, 3},
     1},
    {"shift_home_selects_to_the_start",
     "abcd",
     false,
     0,
     {key(Key::home), key(Key::right), key(Key::right), shifted(Key::home), key(Key::backspace)},
     "cd",
     0,
     {0, 0},
     1},
    {"shift_end_selects_to_the_end",
     "abcd",
     false,
     0,
     {key(Key::home), key(Key::right), shifted(Key::end)},
     "abcd",
     4,
     {1, 4},
     0},
    {"left_collapses_a_selection_to_its_start",
     "abcd",
     false,
     0,
     {key(Key::select_all), key(Key::left)},
     "abcd",
     0,
     {0, 0},
     0},
    {"right_collapses_a_selection_to_its_end",
     "abcd",
     false,
     0,
     {key(Key::home), shifted(Key::right), shifted(Key::right), key(Key::right)},
     "abcd",
     2,
     {2, 2},
     0},
    {"home_and_end_drop_the_selection",
     "abcd",
     false,
     0,
     {key(Key::select_all), key(Key::end)},
     "abcd",
     4,
     {4, 4},
     0},
    {"selection_over_multi_byte_code_points",
     "a" + kEuro + "b",
     false,
     0,
     {shifted(Key::left), shifted(Key::left), key(Key::del)},
     "a",
     1,
     {1, 1},
     1},
    {"replacing_a_selection_makes_room_under_max_length",
     "abcd",
     false,
     4,
     {key(Key::select_all), paste("123456")},
     "1234",
     4,
     {4, 4},
     1},
    {"a_full_field_keeps_its_selection_when_nothing_fits",
     "abcd",
     false,
     4,
     {key(Key::home), shifted(Key::right), paste("\r\n")},
     "abcd",
     1,
     {0, 1},
     0},
    {"secret_fields_edit_the_same_way",
     "pw" + kEuro,
     true,
     0,
     {key(Key::left), shifted(Key::left), key(Key::backspace), typed("x")},
     "px" + kEuro,
     2,
     {2, 2},
     2},
};

TEST_P(LineEditEditing, KeysAndTextEditTheFieldAsTyped) {
    const EditCase& c = GetParam();
    edit->secret = c.secret;
    edit->max_length = c.max_length;
    edit->set_text(c.start);
    focus();
    // Needed after focus(), whose tap puts the caret near the middle of the field. The size is in
    // bytes, so a text with the euro sign gives a number past its end, such as 5 for three code
    // points; the rows rely on set_caret stopping at the end.
    edit->set_caret(c.start.size());  // the end, as after set_text
    // Every step must be consumed, even a backspace in an empty field that has nothing to remove.
    for (const Step& step : c.steps) EXPECT_TRUE(tree->dispatch(step));
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(edit->caret(), c.caret);
    EXPECT_EQ(edit->selection(), c.selection);
    EXPECT_EQ(changes.size(), c.edits);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEditEditing, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& param_info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(param_info.param.name);
                         });

// The caret rect and the selection band drawn by the field, in pixels.
struct Overlay {
    std::optional<DrawRect> caret;
    std::optional<DrawRect> selection;
};

// Recognises the two rectangles by fill colour alone, so caret_color and selection_color must
// differ from each other and from other fills in the tree. An optional left empty means that
// nothing of that colour was drawn.
Overlay drawn_overlay(UiTree& tree, const LineEdit& edit) {
    DrawList list;
    tree.draw(list);
    Overlay found;
    for (const DrawCommand& cmd : list.commands) {
        const auto* rect = std::get_if<DrawRect>(&cmd);
        if (rect && rect->fill == edit.caret_color) found.caret = *rect;
        if (rect && rect->fill == edit.selection_color) found.selection = *rect;
    }
    return found;
}

TEST_F(LineEditTest, SecretModePlacesCaretAndSelectionOnTheBullets) {
    edit->secret = true;
    // A caret measured on the real letters instead of the bullets would land visibly elsewhere.
    edit->set_text("a" + kEuro + "W");  // glyphs of very different widths
    focus();
    const int px = 16;  // font_size at scale 1
    Font& font = tree->font();
    const float bullet = font.glyph(U'\u2022', px).advance;
    const float pair = font.kerning(U'\u2022', U'\u2022', px);
    const float left = edit->get_global_rect().position.x + edit->content_margin.x;
    for (std::size_t caret = 0; caret <= 3; ++caret) {
        edit->set_caret(caret);
        const Overlay drawn = drawn_overlay(*tree, *edit);
        ASSERT_TRUE(drawn.caret);
        // A caret after n bullets has n advances and n - 1 kerning pairs to its left: for 3, three
        // times bullet plus twice pair. The test for 0 matters because caret is unsigned and 0 - 1
        // would wrap to a huge number.
        const float bullets = static_cast<float>(caret) * bullet +
                              static_cast<float>(caret > 0 ? caret - 1 : 0) * pair;
        EXPECT_NEAR(drawn.caret->position.x, std::round(left + bullets), 1.0f) << caret;
        // Placing the caret by set_caret leaves nothing selected.
        EXPECT_FALSE(drawn.selection);
    }
    press(Key::home);
    tree->dispatch(KeyEvent{Key::right, true, {}, true});
    tree->dispatch(KeyEvent{Key::right, true, {}, true});
    const Overlay selected = drawn_overlay(*tree, *edit);
    ASSERT_TRUE(selected.selection);
    EXPECT_NEAR(selected.selection->position.x, left, 1.0f);
    // Two selected bullets span two advances and the single kerning pair between them.
    EXPECT_NEAR(selected.selection->size.x, 2.0f * bullet + pair, 1.0f);
    // Only a focused field shows its selection and caret.
    EXPECT_FALSE(test::tap(*tree, {400, 600}));
    ASSERT_FALSE(edit->has_focus());
    const Overlay unfocused = drawn_overlay(*tree, *edit);
    EXPECT_FALSE(unfocused.caret);
    EXPECT_FALSE(unfocused.selection);
}

}  // namespace
}  // namespace mb
