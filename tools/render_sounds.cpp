// Writes the game's sounds as raw 32-bit float mono samples at 48 kHz, to listen to or measure
// (sox -t f32 -r 48000 -c 1 snap.f32 -n stat): each sound on its own, and a played level as the
// game's mixer renders it, frame by frame: a climbing combo, a cascade, a wrong pick, a finished
// step and the completion with its stars and reveal.
//
//   render_sounds [output folder]   (default build/sounds)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/mixer.hpp"
#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

using namespace marbleton;

namespace {

constexpr int kRate = 48000;
constexpr float kFrame = 1.0f / 60.0f;

bool write_raw(const std::filesystem::path& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    if (!out) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

// Runs frames of play through the mixer: what the game asked for in a frame is posted before
// that frame's samples are mixed.
class Session {
  public:
    explicit Session(testing::GameHarness& harness)
        : harness_(harness), mixer_(kRate, make_game_sounds(kRate)) {}

    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            harness_.step_frame(dt);
            post_new_requests();
            const auto start = samples_.size();
            samples_.resize(start + static_cast<std::size_t>(dt * kRate));
            mixer_.mix(samples_.data() + start, static_cast<int>(samples_.size() - start));
        }
    }
    void post_new_requests() {
        auto& played = harness_.audio().played;
        for (; posted_ < played.size(); ++posted_) mixer_.post(played[posted_]);
    }
    const std::vector<float>& samples() const { return samples_; }

  private:
    testing::GameHarness& harness_;
    mb::Mixer mixer_;
    std::vector<float> samples_;
    std::size_t posted_ = 0;
};

// A tap on the next ghost; the tap's own frame and the ones after it count as time.
void tap_next(testing::GameHarness& h, Session& session, int frames_after) {
    const GhostRef next = h.game()._next_unplaced_ghost();
    if (!next) return;
    h.queue_touch(h.screen_of_ghost(*next), true);
    h.queue_touch(h.screen_of_ghost(*next), false);
    session.frames(frames_after);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : MARBLETON_SOURCE_DIR "/build/sounds";
    std::filesystem::create_directories(out);
    const auto clips = make_game_sounds(kRate);
    for (int i = 0; i < GAME_SOUND_COUNT; ++i) {
        if (!write_raw(out / (std::string(game_sound_name(static_cast<GameSound>(i))) + ".f32"),
                       clips[static_cast<std::size_t>(i)].samples))
            return 1;
    }

    testing::TempFolder resources;
    testing::write_picture(resources.path() / "image_packs" / "default" / "pic.png");
    testing::HarnessOptions options;
    options.resource_dir = resources.path();
    testing::GameHarness h(options);
    h.choose_difficulty("easy");
    h.use_model(testing::fixture_model(
        {testing::row_step({"1x1|red", "1x1|blue", "1x1|green", "1x1|white", "1x1|orange",
                            "1x1|black", "1x1|red", "1x1|blue"}),
         testing::row_step({"1x1|red", "1x1|blue", "1x1|green", "2x2|yellow", "2x2|yellow",
                            "2x2|yellow", "2x2|yellow"}),
         testing::row_step({"1x1|yellow", "2x2|blue"})}));
    h.audio().played.clear();
    Session session(h);
    for (int i = 0; i < 8; ++i) tap_next(h, session, 18);  // a combo of eight, and a step
    session.frames(60, 0.05f);                             // past the combo window
    for (int i = 0; i < 4; ++i) tap_next(h, session, 18);  // the fourth sets off a cascade
    session.frames(60, 0.05f);
    h.press_tray("2x2|blue");  // a wrong pick
    session.frames(40);
    h.press_tray("1x1|yellow");
    session.frames(30);
    h.press_tray("2x2|blue");  // the last brick: the completion, its stars and the reveal
    session.frames(200);
    return write_raw(out / "session.f32", session.samples()) ? 0 : 1;
}
