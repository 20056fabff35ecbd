// Text inputs on the real SDL window (offscreen driver): SDL's text input is on only while an
// input has focus, and typed text, Ctrl+V from the clipboard, Ctrl+A and Shift+Tab arrive as
// SDL sends them; copy and cut reach SDL's clipboard, except from a password.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/platform.hpp"
#include "platform/app/sdl_backend.hpp"
#include "platform/ui/controls.hpp"

namespace mb {
namespace {

// Queues a press and its release. Pushing events leaves SDL's own keyboard state as it was, so the
// modifiers count only through the event's keysym.
void push_key(SDL_Keycode code, Uint16 modifiers) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        e.key.keysym.mod = modifiers;
        SDL_PushEvent(&e);
    }
}

void push_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds a fixed array, so SDL_strlcpy cuts longer text to fit and still ends it with
    // a zero. Tests have to keep each piece short.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

// Fixture with two inputs in a form over the top 30 percent of the window, which is y 0 to 288 of
// 960. One frame has run before a test begins, so centre() is not asked for positions before the
// first frame.
class SdlTextInput : public ::testing::Test {
  protected:
    SdlTextInput()
        : platform(std::make_unique<SdlBackend>(GlWindowOptions{{540, 960}}),
                   std::make_unique<ManualClock>(),
                   FileRoots{std::filesystem::temp_directory_path(),
                             std::filesystem::temp_directory_path()},
                   Platform::default_font_path()) {
        auto form = platform.ui().root().make_child<VBox>("Form");
        form->set_anchors(0.0f, 0.0f, 1.0f, 0.3f);
        email = form->make_child<LineEdit>("Email", "EmailInput");
        password = form->make_child<LineEdit>("Password", "PasswordInput");
        password->secret = true;
        platform.start({[] {}, [](float) {}, [](const InputEvent&) {}});
        platform.step_frame(0.016f);
    }

    // The press and the release are both queued before the step, so one frame handles the whole
    // click.
    void click(glm::vec2 at) {
        platform.push_event(MouseButtonEvent{MouseButton::left, at, true, false});
        platform.push_event(MouseButtonEvent{MouseButton::left, at, false, false});
        platform.step_frame(0.016f);
    }
    glm::vec2 centre(const Control& c) const {
        return c.get_global_rect().position + c.get_global_rect().size * 0.5f;
    }

    Platform platform;
    std::shared_ptr<LineEdit> email;
    std::shared_ptr<LineEdit> password;
};

TEST_F(SdlTextInput, KeyboardIsOnOnlyWhileAnInputHasFocus) {
    EXPECT_FALSE(SDL_IsTextInputActive());
    click(centre(*email));
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Tab moves the focus from one input straight to the other, and text input has to be on after
    // the move as well.
    push_key(SDLK_TAB, KMOD_NONE);
    platform.step_frame(0.016f);
    EXPECT_TRUE(password->has_focus());
    EXPECT_TRUE(SDL_IsTextInputActive());
    click({270.0f, 800.0f});  // the game's view below the form
    EXPECT_FALSE(SDL_IsTextInputActive());
    click(centre(*password));
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Hiding the focused input has to end text input by itself, with no click or key to take the
    // focus away.
    password->visible = false;
    platform.step_frame(0.016f);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlTextInput, TypingPasteSelectAllAndShiftTabArriveFromSdl) {
    click(centre(*email));
    // The two escapes are the UTF-8 bytes of one accented letter. The second ends before the l
    // because l is no hex digit; a letter from a to f there would be read as part of it.
    push_text("h\xC3\xA9llo");
    // The line break at the end is there to be dropped: the expected text of the field ends in
    // .com.
    SDL_SetClipboardText("@example.com\n");
    push_key(SDLK_v, KMOD_LCTRL);
    platform.step_frame(0.016f);
    EXPECT_EQ(email->text(), "h\xC3\xA9llo@example.com");

    push_key(SDLK_TAB, KMOD_NONE);
    push_text("first");
    // Select all makes the next text replace "first", so "pw" is left, and the paste then goes in
    // behind it.
    push_key(SDLK_a, KMOD_RCTRL);
    push_text("pw");
    push_key(SDLK_INSERT, KMOD_LSHIFT);  // the other paste shortcut
    platform.step_frame(0.016f);
    EXPECT_EQ(password->text(), "pw@example.com");

    push_key(SDLK_TAB, KMOD_LSHIFT);
    // Backspace takes only the final m, so coming back with Shift+Tab must leave the caret at the
    // end and nothing selected.
    push_key(SDLK_BACKSPACE, KMOD_NONE);
    platform.step_frame(0.016f);
    EXPECT_TRUE(email->has_focus());
    EXPECT_EQ(email->text(), "h\xC3\xA9llo@example.co");
}

std::string clipboard() {
    char* text = SDL_GetClipboardText();
    // SDL hands over memory the caller must free, so the text is copied first. The null check is
    // needed because a std::string cannot be built from a null pointer.
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

TEST_F(SdlTextInput, CopyAndCutShortcutsFillSdlsClipboardButNotFromAPassword) {
    struct Shortcut {
        SDL_Keycode code;
        Uint16 modifiers;
        const char* left;  // in the field afterwards
    };
    const Shortcut shortcuts[] = {{SDLK_c, KMOD_LCTRL, "mail"},
                                  {SDLK_INSERT, KMOD_RCTRL, "mail"},
                                  {SDLK_x, KMOD_LCTRL, ""},
                                  {SDLK_DELETE, KMOD_LSHIFT, ""}};
    click(centre(*email));
    for (const Shortcut& s : shortcuts) {
        SCOPED_TRACE(SDL_GetKeyName(s.code));
        // Both the field and the clipboard are reset for each shortcut, or the "mail" copied by
        // the one before would hide a shortcut that does nothing.
        email->set_text("mail");
        SDL_SetClipboardText("before");
        push_key(SDLK_a, KMOD_LCTRL);
        push_key(s.code, s.modifiers);
        platform.step_frame(0.016f);
        EXPECT_EQ(clipboard(), "mail");
        EXPECT_EQ(email->text(), s.left);
    }
    push_key(SDLK_TAB, KMOD_NONE);
    push_text("secret");
    SDL_SetClipboardText("before");
    // The clipboard is checked once after all four: a single copy or cut that got through would
    // have replaced "before".
    for (const Shortcut& s : shortcuts) {
        push_key(SDLK_a, KMOD_LCTRL);
        push_key(s.code, s.modifiers);
    }
    platform.step_frame(0.016f);
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(password->text(), "secret");
}

}  // namespace
}  // namespace mb
