/*
 * Builds a list of named recipes, each taking a game harness to one screen by presses, by calls on
 * the game or by setting its fields. Nothing is run while the list is built: the recipes are
 * stored functions that act on the harness they are given later. They leave their changes in that
 * game, so a recipe for an empty screen counts on a game where no other has filled it. All but the
 * toast's are wrapped at the end to run one more frame and hide the message panel.
 */
#include "tests/support/screens.hpp"

#include "platform/ui/line_edit.hpp"

namespace marbleton::testing {
namespace {

// Mid-build on a difficulty; on hard and expert a piece waits for its tap, so the selection
// border shows.
void open_build_view(GameHarness& h, const std::string& difficulty) {
    Main& g = h.game();
    h.choose_difficulty(difficulty);
    g._start_level(difficulty == "expert" ? 11 : 1, true);
    h.step_frame();
    // Each tap runs a short frame of its own; the 0.4 s frame then gives what it set off time to
    // play.
    for (int i = 0; i < 2; ++i) {
        h.tap_fraction(0.5f, 0.45f);
        h.step_frame(0.4f);
    }
    // Looked up after the taps, so the tray key is that of the piece now due. With no ghost left
    // the press is skipped.
    const GhostRef next = g._next_unplaced_ghost();
    if (next && (difficulty == "hard" || difficulty == "expert"))
        h.press_tray(Main::_tray_key(next->data.type, next->data.color));
    g.message_panel->visible = false;
}

void complete_every_model(Main& g) {
    // Adds to what is there, so a model already completed would be listed twice.
    for (const ModelDef& model : MODELS) g.completed_models.push_back(model.id);
}

// What a health check answered in clean URL mode leaves behind.
void as_after_health_check(Main& g) {
    // The fields are filled in by hand and no request is made. The base comes first because the
    // last URL is built from it.
    g.ql_api_base = QL_API_BASE;
    g.ql_last_status = "Connected to Quillory (clean URL)";
    g.ql_last_http_code = 200;
    g.ql_last_url = g.ql_api_base + "/health";
    g.ql_last_response_excerpt = R"({"ok":true,"service":"quillory","version":"1.0"})";
    g.ql_email = "ada@example.com";
}

void save_two_pictures(Main& g) {
    const auto& paths = g.background_image_paths;
    if (paths.empty()) return;
    // The first and the middle picture: of five, those at 0 and 2. With a single picture both
    // entries are the same path.
    g.saved_gallery_paths = {paths.front(), paths[paths.size() / 2]};
}

}  // namespace

std::vector<glm::ivec2> supported_window_sizes() {
    // Four portrait sizes at 9:16, then three landscape ones at 16:9.
    return {{360, 640}, {540, 960},  {1080, 1920}, {1440, 2560},
            {640, 360}, {1280, 720}, {1920, 1080}};
}

std::vector<Screen> every_screen() {
    std::vector<Screen> screens;
    // The names are string literals, which last as long as the program, so the stored functions
    // can keep the bare pointer.
    for (const char* difficulty : {"easy", "medium", "hard", "expert"}) {
        screens.push_back({std::string("midbuild_") + difficulty,
                           [difficulty](GameHarness& h) { open_build_view(h, difficulty); }});
    }
    screens.push_back({"toast", [](GameHarness& h) {
                           h.game()._show_message(
                               "Tap the glowing blueprint pieces to snap bricks in place.", 0.0f);
                       }});
    screens.push_back({"level01_complete", [](GameHarness& h) {
                           h.game()._start_level(1, true);
                           h.step_frame();
                           h.play_to_completion();
                           h.game().message_panel->visible = false;
                       }});
    screens.push_back({"menu_settings", [](GameHarness& h) { h.game()._show_settings_menu(); }});
    screens.push_back(
        {"menu_showroom_empty", [](GameHarness& h) { h.press(h.game().showroom_button); }});
    screens.push_back({"menu_showroom", [](GameHarness& h) {
                           // Done before the press, so the models count as completed when the
                           // showroom opens.
                           complete_every_model(h.game());
                           h.press(h.game().showroom_button);
                       }});
    screens.push_back(
        {"showroom_fire_truck", [](GameHarness& h) {
             h.game()._enter_showroom("fire_truck");
             // The drag only waits in the queue here; the frame below takes it.
             h.platform().push_event(mb::TouchDragEvent{0, {100.0f, 400.0f}, {-60.0f, 40.0f}});
             h.step_frame();
             h.game().message_panel->visible = false;
         }});
    screens.push_back({"menu_packs", [](GameHarness& h) { h.press(h.game().packs_button); }});
    screens.push_back(
        {"menu_gallery_empty", [](GameHarness& h) { h.press(h.game().gallery_button); }});
    screens.push_back({"menu_gallery", [](GameHarness& h) {
                           save_two_pictures(h.game());
                           h.press(h.game().gallery_button);
                       }});
    screens.push_back({"image_preview", [](GameHarness& h) {
                           save_two_pictures(h.game());
                           h.press(h.game().gallery_button);
                           // Looked up after the press that opens the Gallery, so the search runs
                           // on the open screen.
                           h.press(h.find_named("GalleryThumb"));
                       }});
    screens.push_back({"menu_account_signed_out", [](GameHarness& h) {
                           as_after_health_check(h.game());
                           h.press(h.game().account_button);
                       }});
    screens.push_back({"menu_account_signed_in", [](GameHarness& h) {
                           Main& g = h.game();
                           as_after_health_check(g);
                           g.ql_token = "screenshot";
                           g.ql_display_name = "Ada";
                           // Replaces the health check's status, URL and excerpt; its code 200 and
                           // the email stay.
                           g.ql_last_status = "Quillory library synced.";
                           g.ql_last_url = g.ql_api_base + "/packs?app=marbleton";
                           g.ql_last_response_excerpt = R"({"ok":true,"packs":[]})";
                           h.press(g.account_button);
                       }});
    screens.push_back({"menu_create_account", [](GameHarness& h) {
                           Main& g = h.game();
                           as_after_health_check(g);
                           h.press(g.account_button);
                           // A typed password goes over to the Create Account screen, masked.
                           for (const auto& row : g.content_menu_vbox->children()) {
                               // Rows that are not inputs give null and are passed over; the
                               // secret flag then picks out the password.
                               auto* input = dynamic_cast<mb::LineEdit*>(row.get());
                               if (input && input->secret) input->set_text("hunter22");
                           }
                           h.press(h.find_button("Create Account"));
                           // The new screen keeps the list's scroll position; show it from its top.
                           g.content_menu_scroll->set_scroll(0.0f);
                       }});
    // Each screen ends without a toast unless it is the toast's own screen.
    for (Screen& screen : screens) {
        if (screen.name == "toast") continue;
        // The old function moves into the wrapper before the wrapper takes its place. Held by
        // reference, it would end up calling itself.
        screen.open = [open = std::move(screen.open)](GameHarness& h) {
            open(h);
            // Run before the hiding, so a message raised in this frame goes too.
            h.step_frame();
            h.game().message_panel->visible = false;
        };
    }
    return screens;
}

// Thirty frames move the game and its clock on by half a second; a count of zero or less runs
// none.
void settle(GameHarness& harness, int frames) {
    for (int i = 0; i < frames; ++i) harness.step_frame(1.0f / 60.0f);
}

}  // namespace marbleton::testing
