/*
 * Shared helpers for operator commands: the common flags, opening the store, reading required
 * options, finding an account and printing times and warnings. Messages go to standard error,
 * which leaves standard output to a command's results. A missing option is thrown for main() to
 * report, while an unknown account is printed here and returned as nullopt.
 */
#include "server/cli/operator_context.hpp"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "server/cli/commands.hpp"

namespace quillory {

Flag database_flag() {
    return {"database", "URL", "sqlite:PATH or postgresql://USER@HOST:PORT/NAME"};
}
Flag config_flag() {
    return {"config", "FILE", "JSON object of options (flag names as keys)"};
}

std::unique_ptr<Store> open_store(const Arguments& args, std::size_t connections) {
    auto store = std::make_unique<Store>(args.text("database", kDefaultDatabase), connections);
    store->migrate();
    return store;
}

std::string required(const Arguments& args, const char* name) {
    // An empty value counts as missing, so "--slug=" is refused as well.
    if (!args.has(name) || args.text(name).empty())
        throw std::invalid_argument(std::string("--") + name + " is required");
    return args.text(name);
}

std::optional<User> account_of(Store& store, const Arguments& args) {
    const std::string email = required(args, "email");
    std::optional<User> user = store.user_by_email(email);
    if (!user) std::fprintf(stderr, "no account with the email %s\n", email.c_str());
    return user;
}

std::string format_time(std::int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share a static one between
    // threads. Time 0 comes out as 1970-01-01T00:00:00Z.
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void report_identifier_clashes(Store& store) {
    for (const Store::IdentifierClash& clash : store.identifier_clashes()) {
        // Joins the ids for one line per clash: accounts 3 and 7 become "3, 7".
        std::string ids;
        for (const User& user : clash.users)
            ids += (ids.empty() ? "" : ", ") + std::to_string(user.id);
        std::fprintf(stderr,
                     "warning: accounts %s share the %s \"%s\" once case and width are folded; "
                     "none was changed (see quillory-server user collisions)\n",
                     ids.c_str(), clash.kind.c_str(), clash.key.c_str());
    }
}

}  // namespace quillory
