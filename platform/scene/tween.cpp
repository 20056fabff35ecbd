// Easing curves and the per-frame tween runner. A tween whose node (or owner) has been freed
// or queued for removal is dropped before it touches anything.

#include "platform/scene/tween.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

namespace mb {

namespace {

// Frame times summed in floats fall short of a duration by rounding; this much short counts
// as done, so a tween ends on the frame where its time is up.
constexpr float kTimeEpsilon = 1e-6f;

constexpr float kBackC1 = 1.70158f;
constexpr float kBackC2 = kBackC1 * 1.525f;
constexpr float kBackC3 = kBackC1 + 1.0f;

bool gone(const Handle<Node3D>& node) {
    const Node3D* n = node.get();
    return !n || n->is_queued_for_deletion();
}

}  // namespace

float ease(Ease curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (curve) {
        case Ease::linear:
            return t;
        case Ease::sine_in_out:
            return -(std::cos(glm::pi<float>() * t) - 1.0f) * 0.5f;
        case Ease::back_in_out: {
            const float u = 2.0f * t;
            if (t < 0.5f) return u * u * ((kBackC2 + 1.0f) * u - kBackC2) * 0.5f;
            const float w = u - 2.0f;
            return (w * w * ((kBackC2 + 1.0f) * w + kBackC2) + 2.0f) * 0.5f;
        }
        case Ease::back_out: {
            const float w = t - 1.0f;
            return 1.0f + kBackC3 * w * w * w + kBackC1 * w * w;
        }
    }
    return t;
}

void Tweens::scale_stages(const Handle<Node3D>& node, std::vector<ScaleStage> stages) {
    if (stages.empty() || gone(node)) return;
    Active tween;
    tween.node = node;
    tween.bound = true;
    tween.stages = std::move(stages);
    tweens_.push_back(std::move(tween));
}

void Tweens::method(std::function<void(float)> setter, float from, float to, float duration,
                    Ease curve, const Handle<Node3D>& owner) {
    if (!setter) return;
    Active tween;
    tween.node = owner;
    // An owner that was given but is already gone still binds (and ends) the tween.
    tween.bound = !(owner == Handle<Node3D>{});
    tween.setter = std::move(setter);
    tween.from = from;
    tween.to = to;
    tween.duration = duration;
    tween.curve = curve;
    tweens_.push_back(std::move(tween));
}

void Tweens::advance(float delta) {
    // Setters may start new tweens; those wait for the next frame and must not invalidate
    // the ones being stepped.
    std::vector<Active> running = std::move(tweens_);
    tweens_.clear();
    std::vector<Active> kept;
    kept.reserve(running.size());
    for (Active& tween : running) {
        if (step(tween, delta)) kept.push_back(std::move(tween));
    }
    for (Active& added : tweens_) kept.push_back(std::move(added));
    tweens_ = std::move(kept);
}

// Returns whether the tween goes on after this frame.
bool Tweens::step(Active& tween, float delta) {
    if (tween.bound && gone(tween.node)) return false;

    if (tween.setter) {
        tween.elapsed += delta;
        if (tween.duration <= 0.0f || tween.elapsed >= tween.duration - kTimeEpsilon) {
            tween.setter(tween.to);
            return false;
        }
        const float k = ease(tween.curve, tween.elapsed / tween.duration);
        tween.setter(tween.from + (tween.to - tween.from) * k);
        return true;
    }

    const std::shared_ptr<Node3D> node = tween.node.lock();
    if (!tween.started) {
        tween.started = true;
        tween.stage_start = node->scale;
    }
    tween.elapsed += delta;
    while (tween.stage < tween.stages.size()) {
        const ScaleStage& stage = tween.stages[tween.stage];
        if (tween.elapsed < stage.duration - kTimeEpsilon) {
            const float k = ease(stage.curve, tween.elapsed / stage.duration);
            node->scale = glm::mix(tween.stage_start, stage.target, k);
            return true;
        }
        // Finished: land exactly on the target and carry the overflow into the next stage.
        node->scale = stage.target;
        tween.stage_start = stage.target;
        tween.elapsed = std::max(tween.elapsed - std::max(stage.duration, 0.0f), 0.0f);
        ++tween.stage;
    }
    return false;
}

}  // namespace mb
