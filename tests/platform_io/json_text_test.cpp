// JSON texts changed in place: the string values of a member located by the parser, and the
// characters a strict parser refuses replaced by U+FFFD while everything else stays as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/json_locate.hpp"
#include "platform/io/json_text_repair.hpp"

namespace mb {
namespace {

using Finder = std::vector<TextSpan> (*)(std::string_view, std::string_view);

std::vector<std::string> located(std::string_view text, std::string_view key,
                                 Finder finder = json_string_members) {
    std::vector<std::string> found;
    for (const TextSpan& span : finder(text, key)) {
        found.emplace_back(text.substr(span.begin, span.end - span.begin));
    }
    return found;
}

TEST(JsonLocate, FindsTheStringValuesOfAMemberAtAnyDepth) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
    };
    for (const Case& c : {
             Case{R"({"token":"a","x":{"token" : "b\"c"},"l":[{"token":"d"}]})",
                  {R"("a")", R"("b\"c")", R"("d")"}},
             Case{"{\"tok\\u0065n\":\n\"e\"}", {R"("e")"}},  // an escaped key is the same key
             Case{R"({"token":1,"note":"token","token2":"f"})", {}},
             Case{R"(["token","x"])", {}},
             Case{R"({"token":"a")", {}},     // cut short: not one complete value
             Case{R"({"token":"a"} x)", {}},  // more after the value
             Case{"", {}},
         }) {
        EXPECT_EQ(located(c.text, "token"), c.values) << c.text;
    }
}

TEST(JsonLocate, TheFirstBytesOfATextGiveTheValuesFoundInThem) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
    };
    for (const Case& c : {
             Case{R"({"token":"a","x":[{"token":"b"},)", {R"("a")", R"("b")"}},
             Case{R"({"token":"a"} x)", {R"("a")"}},
             Case{R"({"x":1,"token":"cut sho)", {R"("cut sho)"}},  // open to the end
             Case{R"({"token" :)", {}},
             Case{R"({"tok)", {}},
             Case{std::string("{\"token\":\"a\"}\0{\"token\":\"b\"}", 27), {R"("a")"}},
         }) {
        EXPECT_EQ(located(c.text, "token", json_string_members_of_prefix), c.values) << c.text;
    }
}

TEST(JsonTextRepair, ReplacesOnlyWhatAStrictParserRefuses) {
    struct Case {
        std::string text;
        std::string repaired;
    };
    for (const Case& c : {
             Case{"{\"t\":\"a\xff"
                  "b\"}",
                  "{\"t\":\"a\xEF\xBF\xBD"
                  "b\"}"},
             Case{"{\"t\":\"\xC0\xAF\"}", "{\"t\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},  // overlong
             Case{"{\"t\":\"\xED\xA0\x80\"}",  // a surrogate written as UTF-8
                  "{\"t\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
             Case{R"({"t":"\ud800x"})", R"({"t":"\uFFFDx"})"},
             Case{R"({"t":"\udc00"})", R"({"t":"\uFFFD"})"},
             Case{R"({"t":"\ud83d\ude00"})", R"({"t":"\ud83d\ude00"})"},  // a pair stays
             Case{R"({"t":"\\ud800"})", R"({"t":"\\ud800"})"},  // an escaped backslash, no escape
             Case{R"({"\ud800":1})", R"({"\uFFFD":1})"},
             Case{"{\"t\":\"\xC3\xA9\xF0\x9F\x8C\x9F\"}", "{\"t\":\"\xC3\xA9\xF0\x9F\x8C\x9F\"}"},
         }) {
        EXPECT_EQ(replace_bad_json_characters(c.text), c.repaired) << c.text;
        const std::optional<Json> parsed = parse_json_replacing_bad_characters(c.text);
        EXPECT_TRUE(parsed && parsed->is_object()) << c.text;
    }
    // A broken escape of a byte that is not UTF-8 (found by the fuzzer): the byte is replaced.
    EXPECT_EQ(replace_bad_json_characters("[\"\\\xE5\"]"), "[\"\\\xEF\xBF\xBD\"]");
    EXPECT_EQ(replace_bad_json_characters("[\"\\"), "[\"\\");  // an escape at the very end
    EXPECT_FALSE(parse_json_replacing_bad_characters("{\"t\":\"\xff\""));  // still cut short
    EXPECT_FALSE(parse_json_replacing_bad_characters("not json"));
}

}  // namespace
}  // namespace mb
