#pragma once
// Value animation, advanced once per frame. A tween bound to a node ends with the node: when
// the node is freed the tween stops without touching it.

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/base/handle.hpp"
#include "platform/scene/node3d.hpp"

namespace mb {

enum class Ease { linear, sine_in_out, back_in_out, back_out };

// Eased progress for t in [0, 1]; back curves overshoot.
float ease(Ease curve, float t);

struct ScaleStage {
    glm::vec3 target{1.0f};
    float duration = 0.0f;  // seconds
    Ease curve = Ease::linear;
};

class Tweens {
  public:
    // Animates the node's scale through the stages one after another, each from where the
    // previous one ended (the first from the node's scale when the tween starts).
    void scale_stages(const Handle<Node3D>& node, std::vector<ScaleStage> stages);
    // Calls setter every frame with a value eased from `from` to `to`; the last call gets `to`.
    // With an owner, the tween ends when the owner is freed.
    void method(std::function<void(float)> setter, float from, float to, float duration, Ease curve,
                const Handle<Node3D>& owner = {});

    void advance(float delta);
    std::size_t active_count() const { return tweens_.size(); }
    void clear() { tweens_.clear(); }

  private:
    struct Active {
        Handle<Node3D> node;
        bool bound = false;
        std::vector<ScaleStage> stages;
        std::size_t stage = 0;
        glm::vec3 stage_start{1.0f};
        std::function<void(float)> setter;
        float from = 0.0f;
        float to = 0.0f;
        float duration = 0.0f;
        Ease curve = Ease::linear;
        float elapsed = 0.0f;
        bool started = false;
    };
    bool step(Active& tween, float delta);
    std::vector<Active> tweens_;
};

}  // namespace mb
