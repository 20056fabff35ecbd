// JSON text forms byte for byte, parsing that never throws, and the defaulting readers.

#include "platform/io/json_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/io/files.hpp"
#include "tests/platform_io/io_temp_folder.hpp"

namespace mb {
namespace {

// Feeds tables of inputs to the JSON helpers and compares exact results. Text rows go through
// parse_json and then both writers, so a change in key order or white space shows as a byte
// difference. The file test saves into a TempFolder and holds the result against the same writer.
// Whole-number rows run through the reader by key and the reader of a bare value, which must
// agree. The last tests bound the nesting depth and send a folder of fixtures through
// load_json_file, where the start of a file's name decides the expected outcome.
struct TextCase {
    const char* source;  // compact JSON, keys in any order
    // Tabs indent and each member or element has its own line, but empty containers stay closed up
    // as {} and []. No newline follows the last character.
    const char* file_text;
    const char* compact_text;
};

TEST(JsonTextTest, FileAndCompactFormsAreExact) {
    const TextCase cases[] = {
        {R"({"b":1,"a":[1,2],"c":{"z":true,"y":"x"}})",
         "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t],\n\t\"b\": 1,\n\t\"c\": {\n\t\t\"y\": "
         "\"x\",\n\t\t\"z\": "
         "true\n\t}\n}",
         R"({"a":[1,2],"b":1,"c":{"y":"x","z":true}})"},
        {R"({"o":{},"e":[],"n":null,"r":-2.5})",
         "{\n\t\"e\": [],\n\t\"n\": null,\n\t\"o\": {},\n\t\"r\": -2.5\n}",
         R"({"e":[],"n":null,"o":{},"r":-2.5})"},
        // Keys sort by code point: upper case before lower case, ASCII before the rest.
        {R"({"é":1,"b":2,"B":3})", "{\n\t\"B\": 3,\n\t\"b\": 2,\n\t\"é\": 1\n}",
         R"({"B":3,"b":2,"é":1})"},
        {"[]", "[]", "[]"},
        {R"("text")", R"("text")", R"("text")"},
    };
    for (const TextCase& c : cases) {
        const std::optional<Json> value = parse_json(c.source);
        // Must be fatal: the lines below dereference the optional, which is undefined when it is
        // empty.
        ASSERT_TRUE(value.has_value()) << c.source;
        EXPECT_EQ(to_file_text(*value), c.file_text) << c.source;
        EXPECT_EQ(to_compact_text(*value), c.compact_text) << c.source;
    }
}

TEST(JsonTextTest, InvalidUtf8IsReplacedNotThrown) {
    // Built in memory because parse_json refuses this byte in its input, as the next test shows.
    // The writer alone has to cope with it.
    const Json value = Json::object({{"k", std::string("a\xff")}});
    EXPECT_EQ(to_compact_text(value), "{\"k\":\"a\xEF\xBF\xBD\"}");
}

TEST(JsonTextTest, ParseFailuresGiveNone) {
    // Covers empty and blank text, values cut short, a second value after the first, single
    // quotes, a trailing comma, a comment and a byte that is not UTF-8.
    for (const char* text : {"", " ", "{", "{\"a\":}", "[1,2", "nul", "{} {}", "[1] x", "{'a':1}",
                             "\"\xff\"", "[1,]", "// c\n1"}) {
        EXPECT_FALSE(parse_json(text).has_value()) << text;
    }
    // White space around the one value is allowed, unlike the stray text above.
    EXPECT_EQ(parse_json(" {\"a\": 1}\n"), Json::object({{"a", 1}}));
}

TEST(JsonFileTest, SavesInFileFormAndLoadsBack) {
    const test::TempFolder temp;
    const Json value = Json::object({{"b", Json::array({"x"})}, {"a", 1}});
    ASSERT_TRUE(save_json_file(temp / "s.json", value));
    EXPECT_EQ(read_file_text(temp / "s.json"), to_file_text(value));
    EXPECT_EQ(load_json_file(temp / "s.json"), value);

    ASSERT_TRUE(write_file(temp / "bad.json", "{\"a\":"));
    EXPECT_FALSE(load_json_file(temp / "bad.json").has_value());
    EXPECT_FALSE(load_json_file(temp / "missing.json").has_value());
    // Saving does not create the parent folder, so a path below a missing one fails.
    EXPECT_FALSE(save_json_file(temp / "missing/s.json", value));
}

struct IntCase {
    Json value;
    TextNumbers text;
    int expected;
};

TEST(JsonReadTest, WholeNumbersCutTowardZeroAndClamp) {
    // No row yields -77 by conversion, so seeing it proves the fallback was taken.
    constexpr int kFallback = -77;
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const auto reject = TextNumbers::reject;
    const auto accept = TextNumbers::accept;
    // The cut comes before the range check matters: 2147483647.9 becomes exactly kMax, while
    // 2147483648.0 is one past it and clamps. Infinity clamps by its sign, but NaN has no side to
    // clamp to and falls back. Text is stricter than numbers: 1e300 clamps, "1e999" falls back.
    // Accepting text admits strings only, so false still falls back.
    const IntCase cases[] = {
        {7, reject, 7},
        {3.9, reject, 3},
        {-3.9, reject, -3},
        {-0.5, reject, 0},
        {2147483647.9, reject, kMax},
        {2147483648.0, reject, kMax},
        {-2147483648.9, reject, kMin},
        {1e300, reject, kMax},
        {-1e300, reject, kMin},
        {std::numeric_limits<std::uint64_t>::max(), reject, kMax},
        {std::numeric_limits<std::int64_t>::min(), reject, kMin},
        {std::numeric_limits<double>::infinity(), reject, kMax},
        {std::nan(""), reject, kFallback},
        {"7", reject, kFallback},
        {true, reject, kFallback},
        {nullptr, reject, kFallback},
        {Json::array({1}), reject, kFallback},
        {"7", accept, 7},
        {" 03 ", accept, 3},
        {"+4", accept, 4},
        {"-3.9", accept, -3},
        {"1e3", accept, 1000},
        {"", accept, kFallback},
        {"7x", accept, kFallback},
        {"abc", accept, kFallback},
        {"nan", accept, kFallback},
        {"1e999", accept, kFallback},
        {false, accept, kFallback},
    };
    for (const IntCase& c : cases) {
        const Json object = Json::object({{"n", c.value}});
        EXPECT_EQ(json_int(object, "n", kFallback, c.text), c.expected) << c.value.dump();
        EXPECT_EQ(json_as_int(c.value, kFallback, c.text), c.expected) << c.value.dump();
    }
    EXPECT_EQ(json_int(Json::object(), "n", kFallback), kFallback);
    EXPECT_EQ(json_int(Json::array({1}), "n", kFallback), kFallback) << "not an object";
}

TEST(JsonReadTest, Int64RangeIsClampedToo) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(json_as_int64(1767225600.7, 0), 1767225600);
    EXPECT_EQ(json_as_int64(9.3e18, 0), kMax);
    // The largest int64 has no exact double, so this literal is 2^63, one past the range; casting
    // it unchecked would be undefined.
    EXPECT_EQ(json_as_int64(9223372036854775807.0, 0), kMax) << "rounds up to 2^63";
    // The lower bound, -2^63, is an exact double and therefore in range.
    EXPECT_EQ(json_as_int64(-9223372036854775808.0, 0), kMin);
    EXPECT_EQ(json_as_int64(-1e19, 0), kMin);
    EXPECT_EQ(json_int64(Json::object({{"t", "12"}}), "t", 5, TextNumbers::accept), 12);
}

TEST(JsonReadTest, OtherReadersFallBackOnTheWrongType) {
    const Json object = Json::parse(R"({"i":2,"r":2.5,"b":true,"s":"x","o":{"k":1},
        "a":["a",1,"b",null,["c"]],"t":"true"})");
    EXPECT_EQ(json_real(object, "i", -1.0), 2.0);
    EXPECT_EQ(json_real(object, "r", -1.0), 2.5);
    EXPECT_EQ(json_real(object, "s", -1.0), -1.0);
    EXPECT_TRUE(json_bool(object, "b", false));
    // No truthiness: neither the number 2 nor the text "true" counts as a boolean.
    EXPECT_FALSE(json_bool(object, "i", false));
    EXPECT_FALSE(json_bool(object, "t", false));
    EXPECT_EQ(json_string(object, "s", "d"), "x");
    EXPECT_EQ(json_string(object, "i", "d"), "d");
    EXPECT_EQ(json_string(object, "missing"), "");
    // Elements of other types are dropped without failing the whole array, and the nested ["c"] is
    // not flattened.
    EXPECT_THAT(json_string_array(object, "a"), ::testing::ElementsAre("a", "b"));
    EXPECT_TRUE(json_string_array(object, "s").empty());
    // The raw array keeps all five elements, whatever their types.
    EXPECT_EQ(json_array(object, "a").size(), 5u);
    EXPECT_EQ(json_array(object, "o"), Json::array());
    EXPECT_EQ(json_object(object, "o"), Json::object({{"k", 1}}));
    EXPECT_EQ(json_object(object, "a"), Json::object());
    EXPECT_EQ(json_string(Json("s"), "s", "d"), "d") << "not an object";
}

// Depth 3 gives "[[[]]]": the innermost array is empty but still counts as a level.
std::string nested_arrays(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonParseTest, NestingIsCappedAtParseTime) {
    EXPECT_TRUE(parse_json(nested_arrays(kMaxJsonDepth)));
    EXPECT_FALSE(parse_json(nested_arrays(kMaxJsonDepth + 1)));
    // An object uses up a level like an array, so one around kMaxJsonDepth arrays is one too deep.
    EXPECT_FALSE(parse_json("{\"a\":" + nested_arrays(kMaxJsonDepth) + "}"));
    // Two objects and an array make three levels; the number inside adds none. The same text is
    // refused with a cap of 2.
    EXPECT_TRUE(parse_json(R"({"a":{"b":[1]}})", 3));
    EXPECT_FALSE(parse_json(R"({"a":{"b":[1]}})", 2));
    // Deep enough to overflow any recursive walk; refused without building it.
    EXPECT_FALSE(parse_json(nested_arrays(1'000'000)));
    EXPECT_FALSE(parse_json("{\"k\":[" + std::string(500'000, '{')));
}

// The public JSON test suite: every file parses or is refused, and what parses survives a
// write and a read back.
TEST(JsonParseTest, PublicSuiteNeverThrowsOrCrashes) {
    const std::filesystem::path suite = MARBLETON_FIXTURE_DIR "/json_parsing";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") continue;
        ++files;
        const std::optional<Json> value = load_json_file(entry.path());
        // rfind from position 0 can only match at the start, so this is a prefix test. Names with
        // neither prefix may parse or be refused, but must still survive the round trip below.
        if (name.rfind("y_", 0) == 0) {
            EXPECT_TRUE(value) << name;
        } else if (name.rfind("n_", 0) == 0) {
            EXPECT_FALSE(value) << name;
        }
        if (value) {
            EXPECT_TRUE(parse_json(to_file_text(*value))) << name;
        }
    }
    // Without this an empty folder would pass with nothing checked.
    EXPECT_GT(files, 0) << "fixtures missing";
}

TEST(JsonParseTest, OnlyValidUtf8IsJsonText) {
    // The check concerns encoding, not syntax: unquoted words and empty text pass here although
    // parse_json refuses them.
    EXPECT_TRUE(is_json_text("Starter Ocean \u2605"));
    EXPECT_TRUE(is_json_text(""));
    EXPECT_FALSE(is_json_text("pack\xff"));
    EXPECT_FALSE(is_json_text("\xc3"));  // a cut sequence
}

}  // namespace
}  // namespace mb
