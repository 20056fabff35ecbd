// The sound and vibration rows of the Settings screen, and the settings file they keep beside
// the save: written at every change, read at the next start, and of no concern to the save.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/io/files.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;
using testing::TempFolder;

// These tests drive the settings screen through a GameHarness, pressing its buttons and comparing
// the game's fields, the row labels and the raw text of the settings file. A row is looked up
// through the caption of one of its buttons, so a changed caption also changes how the row is
// found. Where persistence matters, the harness runs on a TempFolder, and a second harness on the
// same folder plays the next start. A frame is stepped between a press and the reading of a label.
const char* const kMinus = "\u2212";

HarnessOptions in_folder(const TempFolder& folder) {
    HarnessOptions options;
    options.user_dir = folder.path();
    return options;
}

// A file that gives no text reads as "", the same as an empty one, so comparisons on it fail
// plainly instead of throwing.
std::string settings_text(const TempFolder& folder) {
    return mb::read_file_text(folder.path() / "marbleton_settings.json").value_or("");
}

// Relies on the row keeping its label as the first child, ahead of the buttons; a null or
// parentless button gives null.
mb::Control* label_in_row_of(mb::Button* button) {
    return button && button->parent() ? button->parent()->children().front().get() : nullptr;
}

// Null survives dynamic_cast, so a button that was not found ends as "" and a failed expectation,
// not a crash.
std::string row_label(mb::Button* button) {
    auto* label = dynamic_cast<mb::Label*>(label_in_row_of(button));
    return label ? label->text : "";
}

void open_settings(GameHarness& h) {
    h.game()._show_settings_menu();
    h.step_frame();
}

TEST(SoundSettings, RowsChangeTheSettingsKeepThemAndLeaveTheSaveAlone) {
    TempFolder folder;
    {
        GameHarness h(in_folder(folder));
        // Taken before any setting changes. It may be "" here; the parse further down rules that
        // out, so two missing saves cannot pass as equal.
        const std::string save_before =
            mb::read_file_text(folder.path() / "marbleton_save.json").value_or("");
        open_settings(h);
        EXPECT_EQ(row_label(h.find_button("+")), "Volume 80%");
        EXPECT_EQ(row_label(h.find_button("Mute")), "Sound on");
        EXPECT_EQ(row_label(h.find_button("Turn Off")), "Vibration on");

        // Two presses take the volume from 80 to 60.
        h.press(h.find_button(kMinus));
        h.press(h.find_button(kMinus));
        h.step_frame();
        EXPECT_EQ(h.game().sound_volume, 60);
        EXPECT_EQ(row_label(h.find_button("+")), "Volume 60%");
        EXPECT_EQ(h.game().message_label->text, "Volume: 60%");
        // The click of the press sounds at the new volume.
        ASSERT_FALSE(h.audio().played.empty());
        // 0.36 is 0.6 * 0.6, so the expected loudness is lower than the plain fraction of 60
        // percent.
        EXPECT_FLOAT_EQ(h.audio().played.back().volume, 0.36f);

        h.press(h.find_button("Mute"));
        h.step_frame();
        EXPECT_EQ(row_label(h.find_button("Unmute")), "Sound muted");
        EXPECT_EQ(h.game().message_label->text, "Sound: Muted");
        h.press(h.find_button("Turn Off"));
        h.step_frame();
        EXPECT_EQ(row_label(h.find_button("Turn On")), "Vibration off");
        EXPECT_EQ(h.game().message_label->text, "Vibration: Off");

        // The match is exact, down to tabs and key order, and includes pack_storage_mib, which no
        // press here touches.
        EXPECT_EQ(settings_text(folder),
                  "{\n\t\"haptics\": false,\n\t\"muted\": true,\n\t\"pack_storage_mib\": "
                  "2048,\n\t\"volume\": "
                  "60\n}");
        // The settings never reach the save, which a change of them does not write.
        EXPECT_EQ(mb::read_file_text(folder.path() / "marbleton_save.json").value_or(""),
                  save_before);
        const auto save = mb::parse_json(save_before);
        ASSERT_TRUE(save && save->is_object());
        // A count of top-level keys, so a setting added to the save shows up here even under an
        // unexpected name.
        EXPECT_EQ(save->size(), 10u);
    }
    // The first harness is gone by now, so these values can only have come from the folder.
    GameHarness again(in_folder(folder));
    EXPECT_EQ(again.game().sound_volume, 60);
    EXPECT_TRUE(again.game().sound_muted);
    EXPECT_FALSE(again.game().haptics_enabled);

    // Turning vibration back on gives a taste of it.
    open_settings(again);
    again.press(again.find_button("Turn On"));
    EXPECT_EQ(again.haptics().pulses.size(), 1u);
}

TEST(SoundSettings, TheVolumeStopsAtItsEnds) {
    // At each end just one of the two buttons is disabled: minus at 0, plus at 100.
    for (const int start : {0, 100}) {
        GameHarness h;
        h.game().sound_volume = start;
        open_settings(h);
        EXPECT_EQ(h.find_button(kMinus)->disabled, start == 0);
        EXPECT_EQ(h.find_button("+")->disabled, start == 100);
    }
    GameHarness h;
    h.game().sound_volume = 95;  // a hand-edited file may hold any percent
    open_settings(h);
    // The press stops at 100 instead of passing it.
    h.press(h.find_button("+"));
    EXPECT_EQ(h.game().sound_volume, 100);
}

TEST(SoundSettings, ABrokenOrHostileFileGivesTheDefaults) {
    struct Case {
        const char* name;
        std::string text;
        int volume;
        bool muted;
        bool haptics;
    };
    // Wrong kinds fall back to the defaults, while numbers out of range are clamped and fractions
    // cut: 1e300 gives 100, -40 gives 0, 55.9 gives 55. A file that does not parse counts for
    // nothing, so the truncated case does not keep its 30.
    const std::vector<Case> cases = {
        {"not JSON", "volume=10", 80, false, true},
        {"empty", "", 80, false, true},
        {"an array", "[10, true, false]", 80, false, true},
        {"wrong kinds", R"({"volume": "10", "muted": "yes", "haptics": 0})", 80, false, true},
        {"null", R"({"volume": null, "muted": null, "haptics": null})", 80, false, true},
        {"huge", R"({"volume": 1e300})", 100, false, true},
        {"negative", R"({"volume": -40, "muted": true})", 0, true, true},
        {"fraction", R"({"volume": 55.9, "haptics": false})", 55, false, false},
        {"deep", R"({"volume": )" + std::string(100000, '[') + std::string(100000, ']') + "}", 80,
         false, true},
        {"truncated", R"({"volume": 30, "muted": tr)", 80, false, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the harness starts.
        std::ofstream(folder.path() / "marbleton_settings.json", std::ios::binary) << c.text;
        GameHarness h(in_folder(folder));
        EXPECT_EQ(h.game().sound_volume, c.volume) << c.name;
        EXPECT_EQ(h.game().sound_muted, c.muted) << c.name;
        EXPECT_EQ(h.game().haptics_enabled, c.haptics) << c.name;
        // Reading never writes: the player's file stays as it was until a change.
        EXPECT_EQ(settings_text(folder), c.text) << c.name;
    }
}

TEST(SoundSettings, AFileThatCannotBeWrittenLeavesTheChangeInPlay) {
    TempFolder folder;
    // A directory under the file's name makes both reading and writing it as a file fail.
    std::filesystem::create_directory(folder.path() / "marbleton_settings.json");
    GameHarness h(in_folder(folder));
    EXPECT_EQ(h.game().sound_volume, 80);
    open_settings(h);
    h.press(h.find_button("Mute"));
    EXPECT_TRUE(h.game().sound_muted);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "marbleton_settings.json"));
}

}  // namespace
}  // namespace marbleton
