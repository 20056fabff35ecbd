// JSON text forms and the defaulting readers.

#include "platform/io/json_file.hpp"

#include <cmath>
#include <limits>

#include "platform/io/files.hpp"
#include "platform/io/real_number.hpp"

namespace mb {

namespace {

// Invalid UTF-8 in a string is written as U+FFFD instead of throwing.
std::string dump(const Json& value, int indent, char indent_char) {
    return value.dump(indent, indent_char, false, Json::error_handler_t::replace);
}

// The whole text must be one number once outer white space and one leading plus are gone: " 03 "
// gives 3, while "7px" gives none because reading stops before the p.
std::optional<double> text_number(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double number = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = read_real(text.data(), end, number);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return number;
}

// Integers are converted to double here as well, so every whole-number reader works on a real.
// Booleans and null are not numbers and give none.
std::optional<double> real_of(const Json& value, TextNumbers text) {
    if (value.is_number()) return value.get<double>();
    if (text == TextNumbers::accept && value.is_string()) {
        return text_number(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

// Cuts toward zero and clamps; the bounds are compared as reals so that no out-of-range
// conversion happens (the upper bound of int64 is not exactly representable, 2^63 is).
template <class Int>
Int whole(const Json& value, Int fallback, TextNumbers text) {
    const std::optional<double> real = real_of(value, text);
    // NaN has to leave here: it fails both range checks below and would reach the cast, which is
    // undefined for it.
    if (!real || std::isnan(*real)) return fallback;
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double beyond = -lowest;  // max + 1, a power of two
    const double cut = std::trunc(*real);
    // For a 32-bit int, beyond is 2147483648.0: 2147483647.9 is cut to 2147483647 and cast, while
    // 2147483648.0 or infinity gives the maximum. Both checks must come before the cast.
    if (cut >= beyond) return std::numeric_limits<Int>::max();
    if (cut <= lowest) return std::numeric_limits<Int>::min();
    return static_cast<Int>(cut);
}

}  // namespace

// The pointer leads into object and lasts only as long as that element does. A key whose value is
// JSON null is found and gives a non-null pointer; the typed readers then fall back on its type.
const Json* json_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string to_file_text(const Json& value) {
    return dump(value, 1, '\t');
}

std::string to_compact_text(const Json& value) {
    // A negative indent selects the single-line form, so the fill character goes unused.
    return dump(value, -1, ' ');
}

std::optional<Json> parse_json(std::string_view text, int max_depth) {
    // The parser stops at a NUL as if the text ended there; JSON never holds a raw one.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    bool too_deep = false;
    // Refusing a container at its start makes the parser skip its content without building it.
    const Json::parser_callback_t limit = [&](int depth, Json::parse_event_t event, Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The outermost container starts at depth 0, so with max_depth 1 "[1]" passes and the
        // inner array of "[[1]]", at depth 1, is refused. The flag stays set, so every later event
        // is refused too.
        if (opens && depth >= max_depth) too_deep = true;
        return !too_deep;
    };
    try {
        // The final false turns syntax errors into a discarded value instead of an exception.
        Json value = Json::parse(text.begin(), text.end(), limit, false);
        // A top-level value refused by the callback comes back as JSON null, not as discarded, so
        // only the flag tells it from a genuine null.
        if (too_deep || value.is_discarded()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;  // only allocation failures get here
    }
}

// Writes the text as a JSON string with the strict handler, which throws on invalid UTF-8 where
// dump above would replace it.
bool is_json_text(std::string_view text) {
    try {
        (void)Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::strict);
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<Json> load_json_file(const std::filesystem::path& path) {
    const std::optional<std::string> text = read_file_text(path);
    if (!text) return std::nullopt;
    return parse_json(*text);
}

// Invalid UTF-8 does not fail the save; such strings read back with U+FFFD in them.
bool save_json_file(const std::filesystem::path& path, const Json& value) {
    return replace_file_atomic(path, to_file_text(value));
}

int json_as_int(const Json& value, int fallback, TextNumbers text) {
    return whole<int>(value, fallback, text);
}

// Passing through double rounds integers beyond 2^53: 9007199254740993 gives 9007199254740992.
std::int64_t json_as_int64(const Json& value, std::int64_t fallback, TextNumbers text) {
    return whole<std::int64_t>(value, fallback, text);
}

// Skipped elements leave no gap, so positions can shift: ["a", 1, "b"] gives "b" at index 1.
std::vector<std::string> json_as_string_array(const Json& value) {
    std::vector<std::string> strings;
    if (!value.is_array()) return strings;
    for (const Json& element : value) {
        if (element.is_string()) strings.push_back(element.get<std::string>());
    }
    return strings;
}

int json_int(const Json& object, std::string_view key, int fallback, TextNumbers text) {
    const Json* value = json_member(object, key);
    return value ? json_as_int(*value, fallback, text) : fallback;
}

std::int64_t json_int64(const Json& object, std::string_view key, std::int64_t fallback,
                        TextNumbers text) {
    const Json* value = json_member(object, key);
    return value ? json_as_int64(*value, fallback, text) : fallback;
}

// Numbers held in strings always give the fallback here, and no range is applied.
double json_real(const Json& object, std::string_view key, double fallback) {
    const Json* value = json_member(object, key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

// Only true and false count; 0 and 1 give the fallback.
bool json_bool(const Json& object, std::string_view key, bool fallback) {
    const Json* value = json_member(object, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

std::string json_string(const Json& object, std::string_view key, std::string_view fallback) {
    const Json* value = json_member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

std::vector<std::string> json_string_array(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    return value ? json_as_string_array(*value) : std::vector<std::string>{};
}

// Returns a deep copy, so changes to it do not reach object; json_member gives access without
// copying.
Json json_array(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    return value && value->is_array() ? *value : Json::array();
}

Json json_object(const Json& object, std::string_view key) {
    const Json* value = json_member(object, key);
    return value && value->is_object() ? *value : Json::object();
}

}  // namespace mb
