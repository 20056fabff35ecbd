// Reading and writing the account file's members.

#include "online/ql_account_file.hpp"

namespace marbleton {

// Converts between the account file's text and its fields, leaving disk access and the decision
// about an old token to the caller.
std::optional<QlAccountFile> read_ql_account_file(std::string_view text) {
    const std::optional<mb::Json> parsed = mb::parse_json(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    QlAccountFile account;
    account.email = mb::json_string(*parsed, "email");
    account.display_name = mb::json_string(*parsed, "display_name");
    account.use_query_routes = mb::json_bool(*parsed, "use_query_routes", false);
    if (const mb::Json* token = mb::json_member(*parsed, "token")) {
        // A token that is no string, such as 7, becomes an empty text, not none: the caller still
        // learns that the member exists and rewrites the file without it.
        account.legacy_token = token->is_string() ? token->get<std::string>() : std::string();
    }
    return account;
}

mb::Json ql_account_file_json(const QlAccountFile& account, const std::string& saved_at) {
    return mb::Json{{"display_name", account.display_name},
                    {"email", account.email},
                    {"saved_at", saved_at},
                    {"use_query_routes", account.use_query_routes}};
}

}  // namespace marbleton
