#pragma once
// Stand-ins for the sound output and the vibration motor that write down what the game asked
// of them, so tests can check which sound each moment of play makes, at what pitch, volume and
// delay, and which pulses it sends.

#include <cstdint>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/haptics.hpp"
#include "ui/game_sounds.hpp"

namespace marbleton::testing {

class RecordingAudio final : public mb::AudioOutput {
  public:
    void load(mb::SoundMaker make) override { loaded = static_cast<bool>(make); }
    void play(const mb::SoundRequest& request) override { played.push_back(request); }
    void set_silenced(bool on) override { silenced = on; }

    // The sounds asked for, in order.
    std::vector<GameSound> sounds() const;
    // The requests for one sound, in order.
    std::vector<mb::SoundRequest> requests_of(GameSound sound) const;

    std::vector<mb::SoundRequest> played;
    bool loaded = false;
    bool silenced = false;
};

class RecordingHaptics final : public mb::Haptics {
  public:
    struct Pulse {
        float strength = 0.0f;
        std::uint32_t milliseconds = 0;
    };
    void prepare() override { prepared = true; }
    void pulse(float strength, std::uint32_t milliseconds) override {
        pulses.push_back({strength, milliseconds});
    }

    std::vector<Pulse> pulses;
    bool prepared = false;
};

}  // namespace marbleton::testing
