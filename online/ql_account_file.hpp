#pragma once
// The account file's fields as read from its text. The file comes from disk, where anything
// may have replaced it, so the reader takes any bytes and falls back member by member.

#include <optional>
#include <string>
#include <string_view>

#include "platform/io/json_file.hpp"

namespace marbleton {

struct QlAccountFile {
    std::string email;
    std::string display_name;
    bool use_query_routes = false;
    // Only in files written before the token moved to the credential vault.
    std::optional<std::string> legacy_token;
};

// None when the text is not a JSON object (then nothing of the account changes).
std::optional<QlAccountFile> read_ql_account_file(std::string_view text);

// The file's text: the four keys, never the token.
mb::Json ql_account_file_json(const QlAccountFile& account, const std::string& saved_at);

}  // namespace marbleton
