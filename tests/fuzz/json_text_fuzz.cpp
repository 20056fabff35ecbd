// The in-place JSON text tools on any bytes: the repair leaves valid UTF-8 and changes nothing
// in a text that parses as it is, and every located member value lies in the text as a quoted
// string whose masking in the excerpt cannot fail.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/io/json_locate.hpp"
#include "platform/io/json_text_repair.hpp"
#include "scripts/main.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string repaired = mb::replace_bad_json_characters(text);
    if (!mb::is_json_text(repaired)) std::abort();
    if (mb::parse_json(text) && repaired != text) std::abort();
    for (const mb::TextSpan& span : mb::json_string_members(text, "token")) {
        if (span.begin >= span.end || span.end > text.size() || text[span.begin] != '"' ||
            text[span.end - 1] != '"') {
            std::abort();
        }
    }
    (void)marbleton::Main::_ql_excerpt(text);
    return 0;
}
