// Screenshots of the Account screen signed out and signed in and of the Create Account screen,
// on the offscreen GL driver. The service's answers are set as a finished health check would
// leave them, so no service needs to run.
//
//   screenshot_account [output folder] [width height]   (default docs/screenshots, 540 960)

#include <string>

#include "tools/screenshot_run.hpp"

using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;

namespace {

bool save(GameHarness& harness, const std::filesystem::path& path) {
    for (int i = 0; i < 30; ++i) harness.step_frame(1.0f / 60.0f);
    return marbleton::tools::save_frame(harness.step_frame(1.0f / 60.0f, true), path);
}

// What a health check answered in clean URL mode leaves behind.
void as_after_health_check(marbleton::Main& game) {
    game.ql_api_base = QL_API_BASE;
    game.ql_last_status = "Connected to Quillory (clean URL)";
    game.ql_last_http_code = 200;
    game.ql_last_url = game.ql_api_base + "/health";
    game.ql_last_response_excerpt = R"({"ok":true,"service":"quillory","version":"1.0"})";
    game.message_panel->visible = false;
}

}  // namespace

int main(int argc, char** argv) {
    const marbleton::tools::ScreenshotRun run(argc, argv);
    const std::filesystem::path& out = run.out;
    const HarnessOptions& options = run.options;
    const std::string suffix = run.suffix + ".png";

    bool ok = true;
    {
        GameHarness harness(options);
        marbleton::Main& game = harness.game();
        as_after_health_check(game);
        game.ql_email = "ada@example.com";
        harness.press(game.account_button);
        ok &= save(harness, out / ("menu_account_signed_out" + suffix));

        // A typed password goes over to the Create Account screen, masked in both inputs.
        for (const auto& row : game.content_menu_vbox->children()) {
            auto* input = dynamic_cast<mb::LineEdit*>(row.get());
            if (input && input->secret) input->set_text("hunter22");
        }
        harness.press(harness.find_button("Create Account"));
        ok &= save(harness, out / ("menu_create_account" + suffix));
    }
    {
        GameHarness harness(options);
        marbleton::Main& game = harness.game();
        as_after_health_check(game);
        game.ql_token = "screenshot";
        game.ql_email = "ada@example.com";
        game.ql_display_name = "Ada";
        game.ql_last_status = "Quillory library synced.";
        game.ql_last_url = game.ql_api_base + "/packs?app=marbleton";
        game.ql_last_response_excerpt = R"({"ok":true,"packs":[]})";
        harness.press(game.account_button);
        ok &= save(harness, out / ("menu_account_signed_in" + suffix));
    }
    return ok ? 0 : 1;
}
