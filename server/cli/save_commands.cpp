/*
 * Lets an operator list the kept versions of an account's save and put one of them back. Both
 * handlers open the store and look the account up first, and return 1 without touching any save
 * when it is not found. The version number in the first column of the history is the one the
 * restore takes, so the two are used one after the other.
 */
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "server/cli/commands.hpp"
#include "server/cli/operator_context.hpp"
#include "server/saves/save_service.hpp"

namespace quillory {

namespace {

// Parsing runs with exceptions off, so a broken body comes back as a discarded value, fails
// is_object and gives "?", as an array would. A key the object lacks shows as null, so one odd
// save does not stop the listing.
std::string summary_of(const std::string& body) {
    const nlohmann::json save = nlohmann::json::parse(body, nullptr, false);
    if (!save.is_object()) return "?";
    return "highest_level=" + save.value("highest_level", nlohmann::json()).dump() +
           " current_level=" + save.value("current_level", nlohmann::json()).dump();
}

int run_save_history(const Arguments& args) {
    auto store = open_store(args);
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    for (const SaveVersion& v : store->save_history(user->id, required(args, "app")))
        std::printf("%lld\t%s\t%zu bytes\t%s\n", static_cast<long long>(v.version),
                    format_time(v.created_at).c_str(), v.body.size(), summary_of(v.body).c_str());
    return 0;
}

int run_save_restore(const Arguments& args) {
    auto store = open_store(args);
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    const std::string app = required(args, "app");
    const std::int64_t version = args.number("version", 0);
    // A false result means that no such version was found for this account and app; the exit code
    // tells scripts so.
    if (!restore_save(*store, user->id, app, version, std::time(nullptr))) {
        std::fprintf(stderr, "version %lld is not kept; see save history\n",
                     static_cast<long long>(version));
        return 1;
    }
    std::printf("restored version %lld as the newest save\n", static_cast<long long>(version));
    return 0;
}

}  // namespace

std::vector<Command> save_commands() {
    const Flag email{"email", "EMAIL", "the account"};
    const Flag app{"app", "SLUG", "the app of the save"};
    return {
        {{"save history",
          "Lists the kept versions of an account's save, newest first.",
          {database_flag(), config_flag(), email, app}},
         &run_save_history},
        {{"save restore",
          "Puts a kept version back as the newest save.",
          {database_flag(),
           config_flag(),
           email,
           app,
           {"version", "N", "the version to restore (see save history)"}}},
         &run_save_restore},
    };
}

}  // namespace quillory
