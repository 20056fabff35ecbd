#pragma once
// Where a game's sounds go: a device behind a mixer of its own (sdl_audio.hpp), nothing at all
// (SilentAudio), or a recorder in tests. Every call comes from the main thread and returns at
// once: opening and closing a device and mixing happen elsewhere.

#include "platform/audio/audio_clip.hpp"

namespace mb {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Gives the game's sounds; the device opens when the first one is asked for. Sounds
    // asked for before this are dropped, as are all of them when there is no device.
    virtual void load(SoundMaker make) = 0;
    virtual void play(const SoundRequest& request) = 0;
    // While silenced (the window hidden or minimised) nothing sounds, and sounds under way stop.
    virtual void set_silenced(bool silenced) = 0;
    // Once a frame: lets a device that has been quiet for a while go. Returns the seconds
    // until it wants to be asked again, negative when it waits for nothing.
    virtual double poll() { return -1.0; }
};

class SilentAudio final : public AudioOutput {
  public:
    void load(SoundMaker) override {}
    void play(const SoundRequest&) override {}
    void set_silenced(bool) override {}
};

}  // namespace mb
