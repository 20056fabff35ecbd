// All fifteen levels on each difficulty, played as a player plays them: the first brick of a
// step by a tap on its ghost (by Quick Snap in the last step), the others through the tray (a
// pick that snaps at once on easy and medium, a pick and a tap on the ghost on hard and expert),
// one Undo a level, and a few wrong picks on purpose so that every star count comes up. After each
// level the game is closed and started again on the same user folder, and must open where the
// player left off.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;
using testing::TempFolder;

constexpr int kLevels = 15;
constexpr float kSecondsBetweenActions = 0.3f;

// The stars a level earns, from the mistakes the player made and the penalty they cost.
int expected_stars(int mistakes, int penalty) {
    if (mistakes == 0 && penalty == 0) return 3;
    if (mistakes <= 2 && penalty <= 6) return 2;
    return 1;
}

std::string star_text(int stars) {
    std::string text;
    for (int i = 0; i < stars; ++i) text += "\u2605";
    return text;
}

nlohmann::json read_save(const std::filesystem::path& user_dir) {
    std::ifstream file(user_dir / "marbleton_save.json");
    return nlohmann::json::parse(file, nullptr, false);
}

bool waits_for_a_tap(const std::string& difficulty) {
    return difficulty == "hard" || difficulty == "expert";
}

std::string key_of(const GhostEntry& ghost) {
    return Main::_tray_key(ghost.data.type, ghost.data.color);
}

// Plays one level to its end, making `planned_mistakes` wrong picks along the way where the
// tray allows one, and counts what they cost.
class LevelPlayer {
  public:
    LevelPlayer(GameHarness& h, std::string difficulty, int planned_mistakes)
        : h_(h), g_(h.game()), difficulty_(std::move(difficulty)), planned_(planned_mistakes) {}

    int mistakes() const { return mistakes_; }
    int penalty() const { return penalty_; }

    void play() {
        for (int guard = 0; guard < 1000 && !g_.level_completed; ++guard) {
            const GhostRef next = g_._next_unplaced_ghost();
            ASSERT_TRUE(next) << "level " << g_.current_level << " has no ghost to place";
            const bool first_of_step = g_._placed_count() == placed_before_step();
            const bool in_tray = h_.tray_button(key_of(*next)) != nullptr;
            bool mistaken = false;
            while (in_tray && mistakes_ < planned_ && make_mistake(*next)) mistaken = true;
            if (mistaken || (in_tray && !first_of_step)) {
                place_from_tray(*next);
                if (!undone_) undo_once();
            } else if (first_of_step && last_step()) {
                quick_snap();
            } else {
                h_.tap_ghost(*next);  // nothing is selected: a direct build
            }
            if (::testing::Test::HasFatalFailure()) return;
            h_.step_frame(kSecondsBetweenActions);
        }
        ASSERT_TRUE(g_.level_completed) << "level " << g_.current_level << " never completed";
    }

  private:
    // The placed count when the current step began.
    int placed_before_step() {
        if (g_.current_step_index != step_) {
            step_ = g_.current_step_index;
            step_start_ = g_._placed_count();
        }
        return step_start_;
    }

    bool last_step() const {
        return g_.current_step_index + 1 == static_cast<int>(g_.current_model.steps.size());
    }

    void quick_snap() {
        const int placed = g_._placed_count();
        h_.press(g_.quick_snap_button);
        EXPECT_GT(g_._placed_count(), placed) << "Quick Snap placed nothing";
    }

    // Takes back the last placement once a level, when the step still has one to take back:
    // the ghost comes back to be placed again, and no penalty or mistake goes away.
    void undo_once() {
        if (g_.level_completed || g_.undo_stack.empty()) return;
        undone_ = true;
        const int placed = g_._placed_count();
        const int penalty = g_.level_penalty;
        const int mistakes = g_.level_mistake_count;
        h_.step_frame(kSecondsBetweenActions);
        h_.press(g_.undo_button);
        EXPECT_EQ(g_._placed_count(), placed - 1);
        EXPECT_EQ(g_.level_penalty, penalty);
        EXPECT_EQ(g_.level_mistake_count, mistakes);
    }

    void place_from_tray(const GhostEntry& next) {
        const int placed = g_._placed_count();
        h_.press_tray(key_of(next));
        if (waits_for_a_tap(difficulty_)) {
            EXPECT_EQ(g_._placed_count(), placed) << "a pick waits for its tap on " << difficulty_;
            EXPECT_EQ(g_.selected_tray_key, key_of(next));
            h_.tap_ghost(next);
        }
        EXPECT_GT(g_._placed_count(), placed) << key_of(next) << " on " << difficulty_;
        EXPECT_TRUE(g_.selected_tray_key.empty());
    }

    // False when this ghost's tray offers no way to go wrong.
    bool make_mistake(const GhostEntry& next) {
        const int penalty = g_.level_penalty;
        if (waits_for_a_tap(difficulty_) && mistakes_ % 2 == 1 && wrong_fit(next)) {
            expect_charged(penalty, 3);
        } else if (wrong_tray_pick(next)) {
            expect_charged(penalty, 2);
        } else {
            return false;
        }
        return true;
    }

    // Picks a piece that is not the next ghost's: on easy and medium only the step's own
    // pieces are offered, so a step of one kind of piece has none.
    bool wrong_tray_pick(const GhostEntry& next) {
        for (const auto& child : g_.tray_row->children()) {
            if (child->is_queued_for_deletion() || child->name == key_of(next)) continue;
            h_.press_tray(child->name);
            h_.step_frame(kSecondsBetweenActions);
            return true;
        }
        return false;
    }

    // Picks the next ghost's piece, then taps another ghost that takes another piece.
    bool wrong_fit(const GhostEntry& next) {
        for (const GhostRef& other : g_.ghost_bricks) {
            if (other->placed || key_of(*other) == key_of(next)) continue;
            if (!h_.in_build_area(h_.screen_of_ghost(*other))) continue;
            h_.press_tray(key_of(next));
            h_.step_frame(kSecondsBetweenActions);
            h_.tap_ghost(*other);
            h_.step_frame(kSecondsBetweenActions);
            return true;
        }
        return false;
    }

    void expect_charged(int penalty_before, int cost) {
        ++mistakes_;
        penalty_ += cost;
        EXPECT_EQ(g_.level_penalty, penalty_before + cost) << "level " << g_.current_level;
        EXPECT_EQ(g_.level_mistake_count, mistakes_);
    }

    GameHarness& h_;
    Main& g_;
    std::string difficulty_;
    int planned_;
    int mistakes_ = 0;
    int penalty_ = 0;
    int step_ = -1;
    int step_start_ = 0;
    bool undone_ = false;
};

void expect_save_after(const std::filesystem::path& user_dir, int level, int current_level,
                       const std::string& difficulty) {
    const nlohmann::json save = read_save(user_dir);
    ASSERT_TRUE(save.is_object()) << "after level " << level;
    nlohmann::json levels = nlohmann::json::array();
    nlohmann::json models = nlohmann::json::array();
    for (int i = 1; i <= level; ++i) {
        levels.push_back(std::to_string(i));
        models.push_back(MODELS[static_cast<std::size_t>(i - 1)].id);
    }
    EXPECT_EQ(save["completed_level_ids"], levels);
    EXPECT_EQ(save["completed_models"], models);
    EXPECT_EQ(save["highest_level"], level + 1);
    EXPECT_EQ(save["current_level"], current_level);
    EXPECT_EQ(save["difficulty"], difficulty);
}

class Playthrough : public ::testing::TestWithParam<std::string> {};

TEST_P(Playthrough, EveryLevelCompletesIsSavedAndReopens) {
    const std::string difficulty = GetParam();
    TempFolder user;
    HarnessOptions options;
    options.user_dir = user.path();
    options.resource_dir = MARBLETON_SOURCE_DIR;  // the shipped picture packs
    auto h = std::make_unique<GameHarness>(options);
    h->choose_difficulty(difficulty);
    EXPECT_EQ(read_save(user.path())["difficulty"], difficulty);

    std::set<int> stars_seen;
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level) + " on " + difficulty);
        Main& g = h->game();
        ASSERT_EQ(g.current_level, level);
        ASSERT_FALSE(g.level_completed);
        ASSERT_EQ(g.current_model.id, MODELS[static_cast<std::size_t>(level - 1)].id);

        LevelPlayer player(*h, difficulty, (level - 1) % 4);
        player.play();
        if (HasFatalFailure()) return;
        const int stars = expected_stars(player.mistakes(), player.penalty());
        stars_seen.insert(stars);
        EXPECT_TRUE(g.complete_panel->visible);
        EXPECT_EQ(g.complete_title_label->text, "Build Complete!");
        EXPECT_NE(g.complete_body_label->text.find("Stars: " + star_text(stars) + "\n"),
                  std::string::npos)
            << g.complete_body_label->text;
        EXPECT_EQ(g.level_penalty, player.penalty());
        expect_save_after(user.path(), level, level, difficulty);
        EXPECT_EQ(read_save(user.path())["level_penalty"], player.penalty());

        // Closed and started again: the finished level shows as built, and Next goes on.
        h.reset();
        h = std::make_unique<GameHarness>(options);
        Main& again = h->game();
        EXPECT_EQ(again.current_level, level);
        EXPECT_EQ(again.difficulty, difficulty);
        EXPECT_TRUE(again.level_completed);
        EXPECT_EQ(again.complete_title_label->text, "Already Built");
        h->press(again.next_build_button);
        ASSERT_EQ(again.current_level, level + 1);
        expect_save_after(user.path(), level, level + 1, difficulty);
    }
    EXPECT_EQ(stars_seen, (std::set<int>{1, 2, 3})) << "every star count comes up";

    // Level 16 plays the first model again, unfinished, also after another start.
    h.reset();
    h = std::make_unique<GameHarness>(options);
    EXPECT_EQ(h->game().current_level, kLevels + 1);
    EXPECT_EQ(h->game().current_model.id, MODELS[0].id);
    EXPECT_FALSE(h->game().level_completed);
    EXPECT_FALSE(h->game().ghost_bricks.empty());
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Playthrough,
                         ::testing::Values("easy", "medium", "hard", "expert"),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
}  // namespace marbleton
