#include "online/ql_answer.hpp"

#include <utility>

#include "online/ql_text.hpp"
#include "platform/io/json_text_repair.hpp"
#include "scripts/main.hpp"

namespace marbleton {

QlReadAnswer ql_read_answer(mb::HttpResponse response, QlBody body) {
    QlReadAnswer read;
    const std::string_view text(reinterpret_cast<const char*>(response.body.data()),
                                response.body.size());
    read.excerpt = Main::_ql_excerpt(text);
    // A transport failure is reported by its kind alone; a pack's bytes are never JSON.
    if (response.result == mb::HttpResult::ok && body == QlBody::json) {
        // A title with a stray byte is one bad title, not a broken answer.
        std::optional<mb::Json> parsed = mb::parse_json_replacing_bad_characters(text);
        if (parsed && parsed->is_object()) {
            if (mb::json_member(*parsed, "error")) {
                read.error = ql_shown_text(ql_member_text(*parsed, "error", ""));
                parsed->erase("error");
            }
            read.object = std::move(parsed);
        }
    }
    if (body == QlBody::json) {
        response.body.clear();
        response.body.shrink_to_fit();
    }
    read.response = std::move(response);
    return read;
}

}  // namespace marbleton
