// Raw fingers into taps, drags and pinches: a pinch never also taps or drags.

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "platform/base/touch_gestures.hpp"

namespace mb {
namespace {

// One line per event, so a sequence compares as a whole.
std::string describe(const InputEvent& event) {
    char text[96];
    if (const auto* t = std::get_if<TouchEvent>(&event)) {
        std::snprintf(text, sizeof text, "%s %lld at %.0f,%.0f",
                      t->cancelled ? "cancel" : (t->pressed ? "press" : "release"),
                      static_cast<long long>(t->finger), t->position.x, t->position.y);
    } else if (const auto* h = std::get_if<TouchHoldEvent>(&event)) {
        std::snprintf(text, sizeof text, "%s %lld at %.0f,%.0f", h->held ? "hold" : "unhold",
                      static_cast<long long>(h->finger), h->position.x, h->position.y);
    } else if (const auto* d = std::get_if<TouchDragEvent>(&event)) {
        std::snprintf(text, sizeof text, "drag %lld by %.0f,%.0f",
                      static_cast<long long>(d->finger), d->relative.x, d->relative.y);
    } else if (const auto* p = std::get_if<PinchEvent>(&event)) {
        std::snprintf(text, sizeof text, "pinch x%.2f at %.0f,%.0f", p->scale, p->position.x,
                      p->position.y);
    } else {
        std::snprintf(text, sizeof text, "other");
    }
    return text;
}

class Fingers : public ::testing::Test {
  protected:
    void down(std::int64_t id, glm::vec2 at) { gestures.finger_down(id, at, events); }
    void move(std::int64_t id, glm::vec2 at, glm::vec2 by) {
        gestures.finger_move(id, at, by, events);
    }
    void up(std::int64_t id, glm::vec2 at) { gestures.finger_up(id, at, events); }
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        for (const InputEvent& e : events) lines.push_back(describe(e));
        events.clear();
        return lines;
    }
    using Lines = std::vector<std::string>;

    TouchGestures gestures;
    std::vector<InputEvent> events;
};

TEST_F(Fingers, ATapGoesOutWhenTheFingerLifts) {
    down(1, {100, 200});
    move(1, {104, 203}, {4, 3});  // within the slop: still a tap, only looking pressed
    EXPECT_EQ(take(), Lines{"hold 1 at 100,200"});
    up(1, {104, 203});
    EXPECT_EQ(take(), (Lines{"unhold 1 at 100,200", "press 1 at 100,200", "release 1 at 104,203"}));
}

TEST_F(Fingers, ADragPastTheSlopPressesThenDragsByTheWholeMovement) {
    down(1, {100, 200});
    move(1, {106, 200}, {6, 0});
    move(1, {115, 200}, {9, 0});
    EXPECT_EQ(take(), (Lines{"hold 1 at 100,200", "unhold 1 at 100,200", "press 1 at 100,200",
                             "drag 1 by 15,0"}));
    move(1, {115, 230}, {0, 30});
    up(1, {115, 230});
    EXPECT_EQ(take(), (Lines{"drag 1 by 0,30", "release 1 at 115,230"}));
}

TEST_F(Fingers, ASecondFingerMakesAPinchAndNothingElse) {
    down(1, {200, 400});
    down(2, {300, 400});
    move(1, {150, 400}, {-50, 0});  // spread 100 -> 150
    move(2, {350, 400}, {50, 0});   // 150 -> 200
    EXPECT_EQ(take(), (Lines{"hold 1 at 200,400", "unhold 1 at 200,400", "pinch x1.50 at 225,400",
                             "pinch x1.33 at 250,400"}));
    // One finger lifts: the other's movement is still part of the gesture, not a drag.
    up(1, {150, 400});
    move(2, {400, 450}, {50, 50});
    up(2, {400, 450});
    EXPECT_EQ(take(), Lines{});
    // Afterwards a lone finger taps again.
    down(3, {10, 10});
    up(3, {10, 10});
    EXPECT_EQ(take(), (Lines{"hold 3 at 10,10", "unhold 3 at 10,10", "press 3 at 10,10",
                             "release 3 at 10,10"}));
}

TEST_F(Fingers, ASecondFingerCancelsADragAlreadyUnderway) {
    down(1, {100, 100});
    move(1, {140, 100}, {40, 0});
    EXPECT_EQ(take(), (Lines{"hold 1 at 100,100", "unhold 1 at 100,100", "press 1 at 100,100",
                             "drag 1 by 40,0"}));
    down(2, {240, 100});
    move(2, {340, 100}, {100, 0});  // spread 100 -> 200
    up(2, {340, 100});
    up(1, {140, 100});
    EXPECT_EQ(take(), (Lines{"cancel 1 at 140,100", "pinch x2.00 at 240,100"}));
}

TEST_F(Fingers, AThirdFingerWaitsUntilOneOfThePairLifts) {
    down(1, {100, 100});
    down(2, {200, 100});
    down(3, {400, 100});
    move(3, {500, 100}, {100, 0});
    EXPECT_EQ(take(), (Lines{"hold 1 at 100,100", "unhold 1 at 100,100"}));
    // Finger 2 lifts: 1 and 3 are the pair now, measured from where they are, without a jump.
    up(2, {200, 100});
    move(3, {700, 100}, {200, 0});  // spread 400 -> 600
    EXPECT_EQ(take(), (Lines{"pinch x1.50 at 400,100"}));
}

TEST_F(Fingers, UnknownFingersAndRepeatedLandingsAreTolerated) {
    move(7, {5, 5}, {1, 1});
    up(7, {5, 5});
    EXPECT_EQ(take(), Lines{});
    // A finger reported down twice: the first landing ends as a tap of its own.
    down(1, {50, 50});
    down(1, {60, 60});
    up(1, {60, 60});
    EXPECT_EQ(take(), (Lines{"hold 1 at 50,50", "unhold 1 at 50,50", "press 1 at 50,50",
                             "release 1 at 50,50", "hold 1 at 60,60", "unhold 1 at 60,60",
                             "press 1 at 60,60", "release 1 at 60,60"}));
    // Two fingers on one spot give no ratio until they part.
    down(2, {80, 80});
    down(3, {80, 80});
    move(3, {90, 80}, {10, 0});
    move(3, {100, 80}, {10, 0});
    EXPECT_EQ(take(), (Lines{"hold 2 at 80,80", "unhold 2 at 80,80", "pinch x2.00 at 90,80"}));
}

}  // namespace
}  // namespace mb
