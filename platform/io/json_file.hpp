#pragma once
// JSON text in the forms the engine stores and sends, and readers that never throw. Files are
// written with one tab per level, each member and element on its own line, keys in sorted
// order and no newline at the end; request bodies are compact with sorted keys (nlohmann's
// default object map keeps keys sorted). Numbers read back as reals; a whole number is the real
// cut toward zero. A reader given a missing key, a value of the wrong type or a value that is
// not an object returns its fallback.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb {

using Json = nlohmann::json;

std::string to_file_text(const Json& value);
std::string to_compact_text(const Json& value);

// Deep enough for every file and answer the engine reads (they nest a few levels), shallow
// enough that nothing that later walks a value recursively (copy, compare, write) can run out
// of stack.
inline constexpr int kMaxJsonDepth = 64;

// None when the text is not one complete JSON value or nests deeper than max_depth. A value too
// deep is never built: the parser drops it as it goes, so memory stays near the text's size.
std::optional<Json> parse_json(std::string_view text, int max_depth = kMaxJsonDepth);

// Whether a text can be written into a JSON document as it is (valid UTF-8).
bool is_json_text(std::string_view text);

// File forms: none when the file cannot be read or does not parse; the save replaces the file
// atomically and is false when that failed.
std::optional<Json> load_json_file(const std::filesystem::path& path);
bool save_json_file(const std::filesystem::path& path, const Json& value);

// Whether a string such as "7" or " 03 " counts as a number for the whole-number readers.
enum class TextNumbers { reject, accept };

// Any number (or accepted text) as a real cut toward zero and clamped to the type's range;
// NaN and everything else give the fallback.
int json_as_int(const Json& value, int fallback, TextNumbers text = TextNumbers::reject);
std::int64_t json_as_int64(const Json& value, std::int64_t fallback,
                           TextNumbers text = TextNumbers::reject);
std::vector<std::string> json_as_string_array(const Json& value);  // non-strings skipped

// Members of an object.
int json_int(const Json& object, std::string_view key, int fallback,
             TextNumbers text = TextNumbers::reject);
std::int64_t json_int64(const Json& object, std::string_view key, std::int64_t fallback,
                        TextNumbers text = TextNumbers::reject);
double json_real(const Json& object, std::string_view key, double fallback);
bool json_bool(const Json& object, std::string_view key, bool fallback);
std::string json_string(const Json& object, std::string_view key, std::string_view fallback = {});
std::vector<std::string> json_string_array(const Json& object, std::string_view key);
Json json_array(const Json& object, std::string_view key);   // an empty array when not one
Json json_object(const Json& object, std::string_view key);  // an empty object when not one
// The member itself, or null when missing or object is not an object; no copy.
const Json* json_member(const Json& object, std::string_view key);

}  // namespace mb
