// Sound and touch feedback: which sound each moment of play makes, at what pitch and delay, and
// the pulses of a snap and a wrong pick. Nothing sounds while muted, at volume 0 or while the
// window is hidden; nothing vibrates while vibration is off.

#include <algorithm>
#include <array>
#include <cmath>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Semitones above the sound's own pitch, one scale step per combo step: a pentatonic scale
// over two octaves, so a long combo climbs without ever sounding out of tune.
constexpr std::array<int, 11> kComboSteps{0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
// The stars climb a major triad.
constexpr std::array<int, 3> kStarSteps{0, 4, 7};
constexpr float kCascadeGap = 0.07f;  // seconds between the notes of a cascade
constexpr float kStepChimeDelay = 0.08f;
constexpr float kFanfareDelay = 0.08f;
constexpr float kRevealDelay = 0.15f;
constexpr float kFirstStarDelay = 0.75f;
constexpr float kStarGap = 0.28f;

constexpr float kSnapPulseStrength = 0.35f;
constexpr std::uint32_t kSnapPulseMs = 25;
constexpr float kWrongPulseStrength = 0.8f;
constexpr std::uint32_t kWrongPulseMs = 140;

float semitones(int steps) {
    return std::exp2(static_cast<float>(steps) / 12.0f);
}

float combo_pitch(int combo) {
    const int step = std::clamp(combo - 2, 0, static_cast<int>(kComboSteps.size()) - 1);
    return semitones(kComboSteps[static_cast<std::size_t>(step)]);
}

}  // namespace

void Main::_connect_button_clicks() {
    platform_.ui().on_button_pressed = [this](const mb::Button&) { _on_any_button_pressed(); };
}

void Main::_play_sound(GameSound sound, float pitch, float gain, float delay) {
    ++sounds_wanted;
    if (sound_muted || sound_volume <= 0 || !platform_.backend().visible()) return;
    // Loudness follows the square of the setting, which the ear hears as even steps.
    const float level = static_cast<float>(sound_volume) / 100.0f;
    platform_.audio().play({static_cast<int>(sound), pitch, gain * level * level, delay});
}

void Main::_pulse(float strength, std::uint32_t milliseconds) {
    if (haptics_enabled && platform_.backend().visible())
        platform_.haptics().pulse(strength, milliseconds);
}

// Every snap knocks; from the second of a combo a ping climbs the scale on top of it. Cascade
// placements ring one after another, each a scale step higher.
void Main::_feedback_snap(bool cascade_build) {
    if (cascade_build) {
        ++cascade_note;
        _play_sound(GameSound::cascade, combo_pitch(combo_count), 1.0f,
                    kCascadeGap * static_cast<float>(cascade_note));
        return;
    }
    cascade_note = 0;
    _play_sound(GameSound::snap);
    if (combo_count >= 2) _play_sound(GameSound::combo, combo_pitch(combo_count));
    _pulse(kSnapPulseStrength, kSnapPulseMs);
}

void Main::_feedback_wrong_pick() {
    _play_sound(GameSound::wrong);
    _pulse(kWrongPulseStrength, kWrongPulseMs);
}

void Main::_feedback_step_complete() {
    _play_sound(GameSound::step, 1.0f, 1.0f, kStepChimeDelay);
}

// The fanfare, then one ding per star, each higher.
void Main::_feedback_level_complete(int stars) {
    _play_sound(GameSound::complete, 1.0f, 1.0f, kFanfareDelay);
    const int count = std::clamp(stars, 0, static_cast<int>(kStarSteps.size()));
    for (int i = 0; i < count; ++i) {
        _play_sound(GameSound::star, semitones(kStarSteps[static_cast<std::size_t>(i)]), 1.0f,
                    kFirstStarDelay + kStarGap * static_cast<float>(i));
    }
}

void Main::_feedback_reveal() {
    if (!current_level_image_path.empty()) _play_sound(GameSound::reveal, 1.0f, 1.0f, kRevealDelay);
}

// Runs before the button's handler; the click follows at the end of the frame unless the
// handler made a sound of its own (a snap from the tray, a wrong pick).
void Main::_on_any_button_pressed() {
    const std::uint64_t before = sounds_wanted;
    platform_.call_deferred([this, before] {
        if (sounds_wanted == before) _play_sound(GameSound::click);
    });
}

void Main::_update_feedback_devices() {
    if (!feedback_devices_opened && platform_.frame_count() > 0) {
        feedback_devices_opened = true;
        platform_.audio().load(make_game_sounds);  // the sound device opens at the first sound
        platform_.haptics().prepare();
    }
    const bool hidden = !platform_.backend().visible();
    if (hidden == sound_silenced) return;
    sound_silenced = hidden;
    platform_.audio().set_silenced(hidden);
}

}  // namespace marbleton
