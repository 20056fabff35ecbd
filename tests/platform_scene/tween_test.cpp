// Easing curves, staged scale tweens (the pop-in of a placed brick) and method tweens.

#include "platform/scene/tween.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace mb {
namespace {

// Steps tweens by hand with chosen frame times and checks the scales and setter values they
// produce, so no real clock is involved. Tweens keeps the running tweens; advance moves them on
// and drops those that are finished or whose node or owner is gone, which active_count makes
// visible. The exact comparisons at the end of a tween matter: a brick must rest at precisely its
// final scale, not at a rounded neighbour.
TEST(Ease, KnownPoints) {
    struct Case {
        Ease curve;
        float t, expected;
    };
    // The sine value at 0.25 is (1 - cos(pi / 4)) / 2, about 0.1464. The back curves leave the
    // range 0 to 1 on the way, so callers must not assume their result is a fraction.
    const Case cases[] = {
        {Ease::linear, 0.0f, 0.0f},
        {Ease::linear, 0.25f, 0.25f},
        {Ease::linear, 1.0f, 1.0f},
        {Ease::sine_in_out, 0.0f, 0.0f},
        {Ease::sine_in_out, 0.25f, 0.1464466f},
        {Ease::sine_in_out, 0.5f, 0.5f},
        {Ease::sine_in_out, 1.0f, 1.0f},
        {Ease::back_in_out, 0.0f, 0.0f},
        {Ease::back_in_out, 0.25f, -0.0996818f},
        {Ease::back_in_out, 0.5f, 0.5f},
        {Ease::back_in_out, 1.0f, 1.0f},
        {Ease::back_out, 0.0f, 0.0f},
        {Ease::back_out, 0.25f, 0.8174150f},
        {Ease::back_out, 0.5f, 1.0876975f},
        {Ease::back_out, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-5f)
            << static_cast<int>(c.curve) << " at " << c.t;
    }
}

TEST(Ease, BackCurvesOvershoot) {
    EXPECT_LT(ease(Ease::back_in_out, 0.1f), 0.0f);
    EXPECT_GT(ease(Ease::back_in_out, 0.9f), 1.0f);
    EXPECT_GT(ease(Ease::back_out, 0.7f), 1.0f);
}

// The first stage goes from 0.18 to 1.12 in 0.11 s, the second from there to 1.0 in 0.1 s. Tests
// that step the tween rely on these numbers; 0.94 below is 1.12 - 0.18.
class PopIn : public testing::Test {
  protected:
    PopIn() {
        node->scale = glm::vec3(0.18f);
        tweens.scale_stages(node, {{glm::vec3(1.12f), 0.11f, Ease::back_in_out},
                                   {glm::vec3(1.0f), 0.1f, Ease::linear}});
    }
    std::shared_ptr<Node3D> node = std::make_shared<Node3D>("solid");
    Tweens tweens;
};

TEST_F(PopIn, RunsBothStagesAndEndsExactlyAtOne) {
    tweens.advance(0.055f);  // half of the first stage: back_in_out(0.5) = 0.5
    EXPECT_NEAR(node->scale.x, 0.18f + 0.94f * 0.5f, 1e-5f);
    tweens.advance(0.011f);  // t = 0.6 of the first stage: above the linear path
    EXPECT_GT(node->scale.x, 0.18f + 0.94f * 0.6f);
    tweens.advance(0.044f);
    EXPECT_NEAR(node->scale.x, 1.12f, 1e-5f);
    // Half of the linear second stage takes back half of the 0.12 overshoot, which leaves 1.06.
    tweens.advance(0.05f);
    EXPECT_NEAR(node->scale.x, 1.06f, 1e-5f);
    EXPECT_EQ(tweens.active_count(), 1u);
    tweens.advance(0.05f);
    EXPECT_EQ(node->scale, glm::vec3(1.0f));
    EXPECT_EQ(tweens.active_count(), 0u);
}

// Eleven 10 ms frames sum to a hair under 0.11 in floats; the stage still ends on the 11th.
TEST_F(PopIn, EndsOnTheFrameItsTimeIsUp) {
    for (int i = 0; i < 11; ++i) tweens.advance(0.01f);
    EXPECT_EQ(node->scale, glm::vec3(1.12f));
    for (int i = 0; i < 10; ++i) tweens.advance(0.01f);
    EXPECT_EQ(node->scale, glm::vec3(1.0f));
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(PopIn, FirstStageDipsBelowItsStart) {
    // 0.011 s is a tenth of the first stage, where back_in_out is still negative, so the scale
    // moves away from its target at first.
    tweens.advance(0.011f);
    EXPECT_LT(node->scale.y, 0.18f);
}

TEST_F(PopIn, OverflowCarriesIntoNextStage) {
    // 0.16 s uses up the 0.11 s of the first stage and passes the remaining 0.05 s to the second,
    // which is then half done.
    tweens.advance(0.16f);
    EXPECT_NEAR(node->scale.z, 1.06f, 1e-5f);
    tweens.advance(1.0f);
    EXPECT_EQ(node->scale, glm::vec3(1.0f));
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(PopIn, StartsFromTheScaleAtFirstAdvance) {
    // The tween was created while the scale was 0.18. The start is read at the first advance, so
    // half the stage gives 0.5 + 0.31 = 0.81.
    node->scale = glm::vec3(0.5f);
    tweens.advance(0.055f);
    EXPECT_NEAR(node->scale.x, 0.5f + 0.62f * 0.5f, 1e-5f);
}

TEST_F(PopIn, EndsWhenTheNodeIsFreed) {
    FreeQueue queue;
    auto root = std::make_shared<Node3D>();
    root->set_free_queue(&queue);
    root->add_child(node);
    tweens.advance(0.05f);
    const glm::vec3 before = node->scale;

    node->queue_free();
    tweens.advance(0.02f);  // queued: left alone
    EXPECT_EQ(node->scale, before);
    EXPECT_EQ(tweens.active_count(), 0u);

    tweens.scale_stages(node, {{glm::vec3(2.0f), 1.0f, Ease::linear}});
    EXPECT_EQ(tweens.active_count(), 0u);  // refused for a queued node
    // The fixture's own reference has to go before the flush, or the node would survive it.
    node.reset();
    queue.run();
    tweens.advance(0.02f);
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST(ScaleTween, DroppedWhenNodeDestroyedBetweenFrames) {
    Tweens tweens;
    auto node = std::make_shared<Node3D>();
    tweens.scale_stages(node, {{glm::vec3(2.0f), 1.0f, Ease::linear}});
    tweens.advance(0.1f);
    // This is the last owner, as a tween does not keep its node alive; the next advance has to
    // notice that and drop the tween.
    node.reset();
    tweens.advance(0.1f);
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST(MethodTween, LastCallGetsExactlyTo) {
    Tweens tweens;
    std::vector<float> values;
    tweens.method([&](float v) { values.push_back(v); }, 0.0f, 0.92f, 1.35f, Ease::sine_in_out);
    const float frame = 1.0f / 60.0f;
    // 1.35 s at 60 frames per second takes about 81 steps, so the limit of 100 only stops a tween
    // that never ends.
    for (int i = 0; i < 100 && tweens.active_count() > 0; ++i) tweens.advance(frame);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 0.92f);
    EXPECT_EQ(tweens.active_count(), 0u);
    // alpha(t) = 0.46 (1 - cos(pi t / 1.35)) along the way.
    const float t = 40 * frame;
    // The first advance already moves time on by one frame, so values[39] belongs to 40 frames.
    // The factor 0.46 is half of the final 0.92.
    EXPECT_NEAR(values[39], 0.46f * (1.0f - std::cos(3.14159265f * t / 1.35f)), 1e-4f);
}

TEST(MethodTween, EndsWithItsOwner) {
    Tweens tweens;
    auto owner = std::make_shared<Node3D>();
    int calls = 0;
    tweens.method([&](float) { ++calls; }, 0.0f, 1.0f, 1.0f, Ease::linear, owner);
    tweens.advance(0.1f);
    // Once the owner is gone the setter must not run again, since it may refer to things that went
    // with it. The count therefore stays at 1.
    owner.reset();
    tweens.advance(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tweens.active_count(), 0u);
}

TEST(MethodTween, SetterMayStartTweens) {
    Tweens tweens;
    int started = 0;
    tweens.method(
        [&](float) {
            // Enough new tweens to force the list to grow while it is being stepped.
            for (int i = 0; i < 16; ++i)
                tweens.method([](float) {}, 0.0f, 1.0f, 1.0f, Ease::linear);
            ++started;
        },
        0.0f, 1.0f, 0.0f, Ease::linear);
    // With a duration of 0 the outer tween ends in this step after a single call, leaving just the
    // 16 it started. Stepping must not hold a reference into the list across a setter call,
    // because growth can move the entries.
    tweens.advance(0.1f);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(tweens.active_count(), 16u);
}

}  // namespace
}  // namespace mb
