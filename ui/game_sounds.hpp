#pragma once
// The game's sound effects, synthesised in memory when the audio device opens (no sound files:
// a few milliseconds of arithmetic at the device's own rate, off the main thread).

#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace marbleton {

// In the order make_game_sounds() returns them.
enum class GameSound { click, snap, combo, cascade, wrong, step, complete, star, reveal };
inline constexpr int GAME_SOUND_COUNT = 9;

std::vector<mb::AudioClip> make_game_sounds(int sample_rate);
const char* game_sound_name(GameSound sound);

}  // namespace marbleton
