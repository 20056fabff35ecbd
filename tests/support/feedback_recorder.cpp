/*
 * Reads the recorded sound requests back in play order, either as a list of GameSound values cast
 * from their integers or as the full requests that match one sound.
 */
#include "tests/support/feedback_recorder.hpp"

namespace marbleton::testing {

std::vector<GameSound> RecordingAudio::sounds() const {
    std::vector<GameSound> out;
    for (const mb::SoundRequest& request : played)
        out.push_back(static_cast<GameSound>(request.sound));
    return out;
}

std::vector<mb::SoundRequest> RecordingAudio::requests_of(GameSound sound) const {
    std::vector<mb::SoundRequest> out;
    for (const mb::SoundRequest& request : played) {
        if (request.sound == static_cast<int>(sound)) out.push_back(request);
    }
    return out;
}

}  // namespace marbleton::testing
