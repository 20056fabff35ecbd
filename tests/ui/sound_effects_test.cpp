// The sounds and pulses each moment of play asks for, through real play on the harness's
// recorders: snaps, wrong picks, combos and cascades climbing in pitch, finished steps,
// completion with its stars, the picture reveal and button clicks; and silence where there
// must be none.

#include <gtest/gtest.h>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

using testing::fixture_model;
using testing::GameHarness;
using testing::HarnessOptions;
using testing::row_step;
using testing::TempFolder;
using Sounds = std::vector<GameSound>;

// The default volume, 80%, as a level: loudness follows the square of the setting.
constexpr float kDefaultLevel = 0.64f;

// A tap on the next ghost after gap_ms on the clock, then the frame that opens the lock.
void tap_next_after(GameHarness& h, std::uint64_t gap_ms) {
    h.advance_ms(gap_ms);
    const GhostRef next = h.game()._next_unplaced_ghost();
    ASSERT_NE(next, nullptr);
    h.tap_ghost(*next);
    h.step_frame(0.0f);
}

// What the game asked for from now on.
void forget_feedback(GameHarness& h) {
    h.audio().played.clear();
    h.haptics().pulses.clear();
}

std::vector<float> pitches(const std::vector<mb::SoundRequest>& requests) {
    std::vector<float> out;
    for (const auto& r : requests) out.push_back(r.pitch);
    return out;
}

std::vector<float> delays(const std::vector<mb::SoundRequest>& requests) {
    std::vector<float> out;
    for (const auto& r : requests) out.push_back(r.delay_seconds);
    return out;
}

void expect_rising(const std::vector<float>& values) {
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]) << i;
}

TEST(SoundEffects, TheDevicesOpenOnceTheFirstFrameIsOnScreen) {
    GameHarness h;  // the first frame has run
    EXPECT_FALSE(h.audio().loaded);
    EXPECT_FALSE(h.haptics().prepared);
    h.step_frame();
    EXPECT_TRUE(h.audio().loaded);
    EXPECT_TRUE(h.haptics().prepared);
}

TEST(SoundEffects, ATappedGhostSnapsWithAShortPulse) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue"})}));
    forget_feedback(h);
    h.tap_ghost(*h.game().ghost_bricks[0]);
    ASSERT_EQ(h.audio().sounds(), Sounds{GameSound::snap});
    EXPECT_FLOAT_EQ(h.audio().played[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(h.audio().played[0].volume, kDefaultLevel);
    ASSERT_EQ(h.haptics().pulses.size(), 1u);
    EXPECT_LE(h.haptics().pulses[0].milliseconds, 40u);
}

TEST(SoundEffects, ACombosPingClimbsWithEverySnap) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green", "1x1|yellow",
                                         "1x1|white", "1x1|orange", "1x1|black"})}));
    forget_feedback(h);
    for (int i = 0; i < 6; ++i) tap_next_after(h, 300);
    EXPECT_EQ(h.game().combo_count, 6);
    EXPECT_EQ(h.audio().requests_of(GameSound::snap).size(), 6u);
    const auto pings = h.audio().requests_of(GameSound::combo);
    ASSERT_EQ(pings.size(), 5u);  // from the combo's second snap
    expect_rising(pitches(pings));

    // A pause past the combo window starts again at the bottom of the scale.
    tap_next_after(h, 3000);
    EXPECT_EQ(h.game().combo_count, 1);
    EXPECT_EQ(h.audio().requests_of(GameSound::combo).size(), 5u);
}

TEST(SoundEffects, ACascadeRingsItsPlacementsOneAfterAnotherEachHigher) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green", "2x2|yellow",
                                         "2x2|yellow", "2x2|yellow", "2x2|yellow", "1x1|white"})}));
    for (int i = 0; i < 3; ++i) tap_next_after(h, 300);
    forget_feedback(h);
    tap_next_after(h, 300);  // combo 4 on the first yellow sets off three more
    ASSERT_EQ(h.game()._placed_count(), 7);
    EXPECT_EQ(h.audio().sounds(), (Sounds{GameSound::snap, GameSound::combo, GameSound::cascade,
                                          GameSound::cascade, GameSound::cascade}));
    const auto notes = h.audio().requests_of(GameSound::cascade);
    expect_rising(pitches(notes));
    EXPECT_GT(notes[0].pitch, h.audio().requests_of(GameSound::combo)[0].pitch);
    expect_rising(delays(notes));
    // The player made one snap: one pulse.
    EXPECT_EQ(h.haptics().pulses.size(), 1u);
}

TEST(SoundEffects, WrongPicksBuzzWithALongerPulseAndNoClick) {
    GameHarness h;
    h.choose_difficulty("easy");
    h.use_model(fixture_model({row_step({"1x1|yellow", "2x2|blue"})}));
    forget_feedback(h);
    h.press_tray("2x2|blue");  // the later ghost's piece: a wrong tray pick
    h.step_frame();
    EXPECT_EQ(h.audio().sounds(), Sounds{GameSound::wrong});
    ASSERT_EQ(h.haptics().pulses.size(), 1u);
    EXPECT_GE(h.haptics().pulses[0].milliseconds, 100u);

    // On hard a fitting pick waits for its tap, and the press clicks; a tap on the other
    // ghost is a wrong fit.
    h.choose_difficulty("hard");
    h.step_frame();
    forget_feedback(h);
    h.press_tray("1x1|yellow");
    h.step_frame();
    EXPECT_EQ(h.audio().sounds(), Sounds{GameSound::click});
    forget_feedback(h);
    h.tap(h.screen_of_ghost(*h.game().ghost_bricks[1]));
    EXPECT_EQ(h.game().level_penalty, 2 + 3);
    EXPECT_EQ(h.audio().sounds(), Sounds{GameSound::wrong});
    EXPECT_GT(h.haptics().pulses.at(0).strength, 0.5f);
}

TEST(SoundEffects, AFinishedStepChimesAfterItsSnap) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red"}), row_step({"1x1|blue", "1x1|green"})}));
    forget_feedback(h);
    tap_next_after(h, 3000);
    EXPECT_EQ(h.audio().sounds(), (Sounds{GameSound::snap, GameSound::step}));
    EXPECT_GT(h.audio().requests_of(GameSound::step)[0].delay_seconds, 0.0f);
}

// A level with a picture, so that its completion fades one in.
class SoundsOfCompletion : public ::testing::Test {
  protected:
    SoundsOfCompletion() {
        testing::write_picture(resources.path() / "image_packs" / "default" / "pic.png");
    }
    HarnessOptions options() const {
        HarnessOptions o;
        o.resource_dir = resources.path();
        return o;
    }
    TempFolder resources;
};

TEST_F(SoundsOfCompletion, TheFanfareThenOneRisingDingPerStar) {
    struct Case {
        int wrong_picks;
        int stars;
    };
    for (const Case c : {Case{0, 3}, Case{1, 2}, Case{3, 1}}) {
        GameHarness h(options());
        h.choose_difficulty("easy");
        h.use_model(fixture_model({row_step({"1x1|yellow", "2x2|blue"})}));
        for (int i = 0; i < c.wrong_picks; ++i) {
            h.press_tray("2x2|blue");
            h.step_frame();
        }
        h.press_tray("1x1|yellow");
        h.step_frame();
        forget_feedback(h);
        h.advance_ms(3000);
        h.press_tray("2x2|blue");
        ASSERT_TRUE(h.game().level_completed);
        Sounds expected{GameSound::snap, GameSound::reveal, GameSound::complete};
        expected.insert(expected.end(), static_cast<std::size_t>(c.stars), GameSound::star);
        EXPECT_EQ(h.audio().sounds(), expected) << c.wrong_picks << " wrong picks";
        const auto stars = h.audio().requests_of(GameSound::star);
        expect_rising(pitches(stars));
        expect_rising(delays(stars));
        EXPECT_GT(stars.at(0).delay_seconds,
                  h.audio().requests_of(GameSound::complete).at(0).delay_seconds);
    }
}

TEST_F(SoundsOfCompletion, AnAlreadyBuiltLevelOnlyRevealsItsPicture) {
    GameHarness h(options());
    h.game().completed_level_ids = {"2"};
    h.game().highest_level = 3;
    forget_feedback(h);
    h.press(h.game().next_button);
    h.step_frame();
    ASSERT_TRUE(h.game().level_completed);
    // The reveal is the press's own sound: no click on top of it.
    EXPECT_EQ(h.audio().sounds(), Sounds{GameSound::reveal});
}

TEST(SoundEffects, AButtonClicksUnlessItsActionSoundsOfItsOwn) {
    GameHarness h;
    h.choose_difficulty("easy");
    h.use_model(fixture_model({row_step({"1x1|yellow", "1x1|blue", "1x1|red"})}));
    forget_feedback(h);
    h.press(h.game().packs_button);
    EXPECT_EQ(h.audio().sounds(), Sounds{GameSound::click});
    h.press(h.find_button("Close"));
    forget_feedback(h);

    h.press_tray("1x1|yellow");  // fits the next ghost: snaps at once, no click
    h.step_frame();
    EXPECT_EQ(h.audio().sounds(), Sounds{GameSound::snap});
    forget_feedback(h);
    h.press(h.game().undo_button);
    EXPECT_EQ(h.audio().sounds(), Sounds{GameSound::click});
}

// Plays a two-step level to its end with a wrong pick and a few button presses.
void play_a_level(GameHarness& h) {
    h.choose_difficulty("easy");
    h.use_model(fixture_model({row_step({"1x1|yellow", "2x2|blue"}), row_step({"1x1|red"})}));
    forget_feedback(h);
    h.press_tray("2x2|blue");
    h.step_frame();
    h.press(h.game().quick_snap_button);
    h.step_frame();
    h.play_to_completion();
    h.press(h.game().packs_button);
    h.step_frame();
}

TEST(SoundEffects, MutedOrAtVolumeZeroNothingSoundsYetVibrationStays) {
    for (const bool mute : {true, false}) {
        GameHarness h;
        if (mute) {
            h.game().sound_muted = true;
        } else {
            h.game().sound_volume = 0;
        }
        play_a_level(h);
        ASSERT_TRUE(h.game().level_completed);
        EXPECT_TRUE(h.audio().played.empty());
        EXPECT_FALSE(h.haptics().pulses.empty());
    }
}

TEST(SoundEffects, TheVolumeScalesEverySoundAndVibrationCanBeOff) {
    GameHarness h;
    h.game().sound_volume = 50;
    h.game().haptics_enabled = false;
    play_a_level(h);
    ASSERT_FALSE(h.audio().played.empty());
    for (const auto& request : h.audio().played) EXPECT_LE(request.volume, 0.25f);
    EXPECT_FLOAT_EQ(h.audio().requests_of(GameSound::snap).at(0).volume, 0.25f);
    EXPECT_TRUE(h.haptics().pulses.empty());
}

TEST(SoundEffects, AHiddenWindowIsSilentAndStill) {
    GameHarness h;
    auto& backend = dynamic_cast<mb::HeadlessBackend&>(h.platform().backend());
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green"})}));
    forget_feedback(h);
    backend.set_visible(false);
    h.step_frame();
    EXPECT_TRUE(h.audio().silenced);  // what was under way stops too
    h.game()._on_quick_snap_pressed();
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), 1);
    EXPECT_TRUE(h.audio().played.empty());
    EXPECT_TRUE(h.haptics().pulses.empty());

    backend.set_visible(true);
    h.step_frame();
    EXPECT_FALSE(h.audio().silenced);
    tap_next_after(h, 300);
    EXPECT_EQ(h.audio().sounds(), (Sounds{GameSound::snap, GameSound::combo}));
}

}  // namespace
}  // namespace marbleton
