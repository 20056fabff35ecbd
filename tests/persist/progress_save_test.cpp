// The progress save file: what a start reads from real files, and what every write holds.

#include <gtest/gtest.h>

#include <fstream>

#include "persist/progress_lists.hpp"
#include "platform/io/files.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;
using testing::TempFolder;

// Binary mode writes the bytes exactly as given on each platform. The stream is a temporary, so it
// is flushed and closed at the end of the statement and the file is complete before a harness
// reads it. Writing again replaces the old content.
void write_save(const TempFolder& folder, const std::string& text) {
    std::ofstream(folder.path() / "marbleton_save.json", std::ios::binary) << text;
}

// A file that cannot be read gives empty text, so a test that searches or parses the result fails
// on its expectation rather than on an empty optional.
std::string read_save(const std::filesystem::path& folder) {
    return mb::read_file_text(folder / "marbleton_save.json").value_or("");
}

// Loads the text without starting a level (which would write the file again).
Main& load(GameHarness& h) {
    // Calls the loader directly, in place of the start that the options switched off. The returned
    // reference belongs to the harness and must not outlive it.
    h.game()._load_progress();
    return h.game();
}

// The harness works on a path inside the folder, so the tests declare the TempFolder first; it is
// then destroyed after the harness.
HarnessOptions unstarted(const TempFolder& folder) {
    HarnessOptions options;
    options.start = false;
    options.user_dir = folder.path();
    return options;
}

TEST(ProgressLoad, LevelNumbersAreHeldInOrder) {
    struct Case {
        const char* text;
        int current;
        int highest;
    };
    // Values below 1 become 1, a fraction is dropped (4.7 gives 4), and digits in text count as a
    // number. A boolean does not count, so true leaves 1. The highest level is never below the
    // current one: 5 with a highest of 3 gives 5 and 5, and "7" with no highest gives 7 and 7.
    for (const Case& c : {Case{R"({"current_level": 0})", 1, 1},
                          Case{R"({"current_level": 5, "highest_level": 3})", 5, 5},
                          Case{R"({"current_level": 4.7, "highest_level": "9"})", 4, 9},
                          Case{R"({"current_level": "7"})", 7, 7},
                          Case{R"({"current_level": -3, "highest_level": -9})", 1, 1},
                          Case{R"({"current_level": true})", 1, 1}}) {
        TempFolder folder;
        write_save(folder, c.text);
        GameHarness h(unstarted(folder));
        Main& g = load(h);
        EXPECT_EQ(g.current_level, c.current) << c.text;
        EXPECT_EQ(g.highest_level, c.highest) << c.text;
    }
}

TEST(ProgressLoad, ListsAndChoicesAreCleaned) {
    TempFolder folder;
    // Each list mixes good entries with ones to drop. Of the level ids, "3" stays, the number 3
    // repeats it, "03" adds nothing, "0" is below the first level, the number 2 becomes "2", and
    // "x" and null are no levels. Of the packs, "DEFAULT" repeats "default" once case is ignored,
    // and the empty name goes.
    write_save(folder, R"({
        "completed_level_ids": ["3", 3, "03", "0", 2, "x", null],
        "active_pack_ids": [" Starter_Ocean ", "default", "DEFAULT", ""],
        "completed_models": ["duck", 5, "car"],
        "difficulty": "Hard",
        "showroom_environment": "museum",
        "saved_gallery_paths": "not a list",
        "discovered_image_paths": ["res://image_packs/default/a.png"],
        "level_penalty": 4,
        "unknown_key": 1})");
    GameHarness h(unstarted(folder));
    Main& g = load(h);
    EXPECT_EQ(g.completed_level_ids, (SavedList{"3", "2"}));
    EXPECT_EQ(g.saved_active_pack_ids, (std::vector<std::string>{"starter-ocean", "default"}));
    // Unlike level ids, model entries are not converted or filtered by type: the number 5 stays a
    // number, in its place.
    EXPECT_EQ(g.completed_models, (SavedList{"duck", 5, "car"}));
    // Difficulty names are matched with their case, so "Hard" is unknown and the start value
    // applies, while "hard" is accepted elsewhere in these tests.
    EXPECT_EQ(g.difficulty, "medium");
    EXPECT_EQ(g.showroom_environment, "museum");
    EXPECT_TRUE(g.saved_gallery_paths.empty());
    EXPECT_EQ(g.discovered_image_paths.size(), 1u);
    // Loading alone keeps the stored penalty. Starting a level sets it back to 0, as the test of
    // the written file shows.
    EXPECT_EQ(g.level_penalty, 4);

    // A value of the wrong type and an unknown name both fall back to the start value. A second
    // harness is needed so that nothing loaded above can show through.
    write_save(folder, R"({"difficulty": 3, "showroom_environment": "garden"})");
    GameHarness again(unstarted(folder));
    EXPECT_EQ(load(again).difficulty, "medium");
    EXPECT_EQ(again.game().showroom_environment, "shelf");
}

// A file bloated far past anything play writes starts as fast as a real one: each list is held
// to its cap, the entries the game uses kept before the others.
TEST(ProgressLoad, BloatedListsAreHeldToTheirCapsUsefulEntriesFirst) {
    // The 100,000 ids from 1000 up come first and levels 1 to 15 last, so a cap that simply kept
    // the head of the list would lose the levels the checks below look for.
    mb::Json levels = mb::Json::array();
    for (int i = 0; i < 100'000; ++i) levels.push_back(std::to_string(1'000 + i));
    for (int level = 1; level <= 15; ++level) levels.push_back(level);
    mb::Json models = mb::Json::array();
    // Same order for the models: the junk comes first and the real ids last.
    for (int i = 0; i < 1'000; ++i) models.push_back("junk-" + std::to_string(i));
    for (const ModelDef& model : MODELS) models.push_back(model.id);
    mb::Json packs = mb::Json::array();
    mb::Json pictures = mb::Json::array();
    for (int i = 0; i < 40'000; ++i) {
        packs.push_back("Pack " + std::to_string(i));
        pictures.push_back("user://server_packs/p/" + std::to_string(i) + ".png");
    }
    TempFolder folder;
    write_save(folder, mb::to_compact_text(mb::Json{{"current_level", 15},
                                                    {"highest_level", 15},
                                                    {"completed_level_ids", levels},
                                                    {"completed_models", models},
                                                    {"active_pack_ids", packs},
                                                    {"discovered_image_paths", pictures},
                                                    {"saved_gallery_paths", pictures}}));
    GameHarness h(unstarted(folder));
    Main& g = load(h);
    // The sizes are asserted, not just expected, because front(), back() and indexing on a list
    // that came out too short would be undefined.
    ASSERT_EQ(g.completed_level_ids.size(), MAX_SAVED_LEVEL_IDS);
    EXPECT_EQ(g.completed_level_ids.front(), "1");
    for (int level = 1; level <= 15; ++level) EXPECT_TRUE(g._is_level_completed(level)) << level;
    ASSERT_EQ(g.completed_models.size(), MAX_SAVED_MODEL_IDS);
    for (std::size_t i = 0; i < MODELS.size(); ++i) EXPECT_EQ(g.completed_models[i], MODELS[i].id);
    // After the real models, the places left are filled with junk in file order, counted from 0.
    // With a cap of 10 and 4 models, say, junk-0 to junk-5 would fit, and the last index is 10 - 4
    // - 1 = 5.
    EXPECT_EQ(g.completed_models.back(),
              "junk-" + std::to_string(MAX_SAVED_MODEL_IDS - MODELS.size() - 1));
    ASSERT_EQ(g.saved_active_pack_ids.size(), MAX_SAVED_PACK_IDS);
    // No pack is preferred here, so the first ones in the file stay. The cleaned form of "Pack 7"
    // is "pack_7", with an underscore, although "Starter_Ocean" above came out with a hyphen.
    EXPECT_EQ(g.saved_active_pack_ids.back(), "pack_" + std::to_string(MAX_SAVED_PACK_IDS - 1));
    for (const SavedList* list : {&g.discovered_image_paths, &g.saved_gallery_paths}) {
        ASSERT_EQ(list->size(), MAX_SAVED_PICTURE_PATHS);
        EXPECT_EQ(list->front(), pictures.front());
    }
}

TEST(ProgressLoad, UnreadableFilesLeaveTheStartValues) {
    // Empty text, text that is no JSON, valid JSON whose top is not an object, and an object cut
    // off before its closing brace. In the last one the level 3 must not be taken over from the
    // part that could be read.
    for (const char* text : {"", "not json", "[1, 2]", "\"text\"", "{\"current_level\": 3"}) {
        TempFolder folder;
        write_save(folder, text);
        GameHarness h(unstarted(folder));
        Main& g = load(h);
        EXPECT_EQ(g.current_level, 1) << text;
        EXPECT_EQ(g.difficulty, "medium") << text;
        EXPECT_TRUE(g.completed_level_ids.empty()) << text;
    }
}

// A file nested far deeper than any save, under each list key: it reads as unreadable (the
// start values apply) instead of overflowing the stack.
TEST(ProgressLoad, DeeplyNestedListsReadAsUnreadable) {
    // The brackets balance, so the text is well formed and its depth is the only reason to refuse
    // it.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    for (const char* key : {"completed_level_ids", "completed_models", "discovered_image_paths",
                            "saved_gallery_paths", "active_pack_ids"}) {
        TempFolder folder;
        // The difficulty stands before the deep list and is valid by itself. Reading "medium"
        // below therefore shows that the whole file was refused, not just the one list.
        write_save(folder, std::string(R"({"difficulty": "hard", ")") + key + "\": " + deep + "}");
        GameHarness h(unstarted(folder));
        Main& g = load(h);
        EXPECT_EQ(g.difficulty, "medium") << key;
        EXPECT_TRUE(g.completed_models.empty()) << key;
    }
}

// Whatever number a file holds, level numbers stay where the arithmetic of completing and
// moving on cannot overflow.
TEST(ProgressLoad, HugeLevelNumbersAreClampedAndTheTopLevelCanBeFinished) {
    // The largest 32-bit int, a double far outside every integer type, and digits in text that do
    // not fit 32 bits. Each has to be limited before it is narrowed to int, since converting an
    // out-of-range double is undefined.
    for (const char* text : {R"({"current_level": 2147483647})", R"({"current_level": 1e300})",
                             R"({"current_level": "99999999999", "highest_level": -1})"}) {
        TempFolder folder;
        write_save(folder, text);
        // Start keeps its default here, because the level has to be running before it can be
        // played to completion.
        HarnessOptions options;
        options.user_dir = folder.path();
        GameHarness h(options);
        Main& g = h.game();
        EXPECT_EQ(g.current_level, MAX_LEVEL) << text;
        EXPECT_EQ(g.highest_level, MAX_LEVEL) << text;
        h.play_to_completion();
        ASSERT_TRUE(g.level_completed) << text;
        EXPECT_EQ(g.highest_level, MAX_LEVEL) << text;
        EXPECT_EQ(g.completed_level_ids.back(), mb::Json(std::to_string(MAX_LEVEL))) << text;
        // At the top level there is no next one, so moving on stays where it is.
        h.press(h.find_button("Next Build"));
        EXPECT_EQ(g.current_level, MAX_LEVEL) << text;
        // The number is spelled out as the file holds it, so this text has to change together with
        // MAX_LEVEL.
        EXPECT_NE(read_save(folder.path()).find("\"highest_level\": 1000000"), std::string::npos);
    }
}

// Files from the public JSON test suite, and whatever the fuzzer ever found, as save files:
// never a crash, and the level numbers always in range.
TEST(ProgressLoad, PublicJsonSuiteAndFuzzFindingsAsSaves) {
    std::vector<std::filesystem::path> files;
    for (const char* folder :
         {MARBLETON_FIXTURE_DIR "/json_parsing", MARBLETON_FIXTURE_DIR "/fuzz_found/json"}) {
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".md") files.push_back(entry.path());
        }
    }
    // A missing folder is skipped above, so without this check the test would pass with no file
    // read at all.
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        // The licence has no extension, so the filter on .md does not catch it.
        if (file.filename() == "LICENSE") continue;
        TempFolder folder;
        std::filesystem::copy_file(file, folder.path() / "marbleton_save.json");
        GameHarness h(unstarted(folder));
        Main& g = load(h);
        EXPECT_GE(g.current_level, 1);
        // Together the three checks hold 1 <= current <= highest <= MAX_LEVEL, whatever the file
        // contained.
        EXPECT_GE(g.highest_level, g.current_level);
        EXPECT_LE(g.highest_level, MAX_LEVEL);
    }
}

TEST(ProgressSave, ListElementsThatAreNotTextAreWrittenBack) {
    TempFolder folder;
    write_save(folder, R"({"completed_models": ["duck", 5, {"k": [true]}, null],
        "saved_gallery_paths": [false, "res://image_packs/default/pic01.png"]})");
    // With the default start, building the harness both loads the file and writes it again, so the
    // text read below is already the game's own.
    HarnessOptions options;
    options.user_dir = folder.path();
    GameHarness h(options);
    const auto saved = mb::parse_json(read_save(folder.path()));
    ASSERT_TRUE(saved);
    // Parsed values are compared, so spacing does not matter but the order and type of each
    // element do.
    EXPECT_EQ((*saved)["completed_models"], mb::Json::parse(R"(["duck", 5, {"k": [true]}, null])"));
    EXPECT_EQ((*saved)["saved_gallery_paths"],
              mb::Json::parse(R"([false, "res://image_packs/default/pic01.png"])"));
    h.press(h.find_button("Gallery"));
    EXPECT_NE(h.find_named("GalleryThumb"), nullptr) << "the text element has its row";
}

TEST(ProgressSave, StartingWritesTheFileInItsFormAtOnce) {
    TempFolder folder;
    // Only two keys are given. The difficulty is kept, the penalty goes back to 0 and the missing
    // keys are written with their start values.
    write_save(folder, R"({"difficulty": "expert", "level_penalty": 9})");
    HarnessOptions options;
    options.user_dir = folder.path();
    GameHarness h(options);
    EXPECT_EQ(h.game().difficulty, "expert");
    EXPECT_EQ(h.game().current_level, 1);
    // Pins the form byte by byte: keys in alphabetical order, one tab per level, empty lists as []
    // on one line, and no newline at the end.
    EXPECT_EQ(read_save(folder.path()),
              "{\n\t\"active_pack_ids\": [\n\t\t\"default\"\n\t],\n\t\"completed_level_ids\": "
              "[],\n\t\"completed_models\": [],\n"
              "\t\"current_level\": 1,\n\t\"difficulty\": "
              "\"expert\",\n\t\"discovered_image_paths\": [],\n"
              "\t\"highest_level\": 1,\n\t\"level_penalty\": 0,\n\t\"saved_gallery_paths\": [],\n"
              "\t\"showroom_environment\": \"shelf\"\n}");
}

TEST(ProgressSave, ProgressSurvivesARestart) {
    TempFolder folder;
    HarnessOptions options;
    options.user_dir = folder.path();
    {
        // The inner scope destroys the first game before the second is built, so only the file can
        // carry the progress over.
        GameHarness h(options);
        h.choose_difficulty("hard");
        h.play_to_completion();
        ASSERT_TRUE(h.game().level_completed);
    }
    GameHarness h(options);
    Main& g = h.game();
    EXPECT_EQ(g.difficulty, "hard");
    // Completing level 1 opens level 2, but the current level stays 1 until "Next Build" is
    // pressed.
    EXPECT_EQ(g.highest_level, 2);
    EXPECT_EQ(g.completed_level_ids, SavedList{"1"});
    EXPECT_EQ(g.completed_models, SavedList{"duck"});
    EXPECT_TRUE(g.level_completed);  // the saved level is complete: it opens as already built
    EXPECT_EQ(g.complete_title_label->text, "Already Built");
}

TEST(ProgressSave, AFailedWriteIsSkippedAndTheNextOneSucceeds) {
    TempFolder folder;
    HarnessOptions options;
    options.user_dir = folder.path();
    GameHarness h(options);
    // The data folder disappears under the game: no write can succeed, nothing is thrown.
    std::filesystem::remove_all(folder.path());
    // Completing a level is a moment that saves. The failed write must neither stop the game nor
    // create the folder again.
    h.play_to_completion();
    EXPECT_TRUE(h.game().level_completed);
    EXPECT_FALSE(std::filesystem::exists(folder.path()));

    // A folder where the file should be cannot be replaced either.
    std::filesystem::create_directories(folder.path() / "marbleton_save.json");
    h.choose_difficulty("easy");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "marbleton_save.json"));

    // Once the way is clear, the next moment that saves writes the whole state.
    std::filesystem::remove(folder.path() / "marbleton_save.json");
    // The completion and the choice of "easy" both happened while writing failed. Finding them in
    // this file shows that each save writes the full state from memory, not just the latest
    // change.
    h.press(h.find_button("Next Build"));
    const std::string text = read_save(folder.path());
    EXPECT_NE(text.find("\"current_level\": 2"), std::string::npos);
    EXPECT_NE(text.find("\"difficulty\": \"easy\""), std::string::npos);
    EXPECT_NE(text.find("\"completed_level_ids\": [\n\t\t\"1\"\n\t]"), std::string::npos);
}

}  // namespace
}  // namespace marbleton
