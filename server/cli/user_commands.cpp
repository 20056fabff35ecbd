#include <cstdio>

#include "server/cli/commands.hpp"
#include "server/cli/operator_context.hpp"

namespace quillory {

namespace {

void print_user(const User& u) {
    std::printf("%lld\t%s\t%s\t%s\tbirthdate=%s\tcreated=%s\n", static_cast<long long>(u.id),
                u.email.c_str(), u.username.c_str(), u.display_name.c_str(),
                u.birthdate.empty() ? "-" : u.birthdate.c_str(), format_time(u.created_at).c_str());
}

int run_user_list(const Arguments& args) {
    auto store = open_store(args);
    for (const User& user : store->users()) print_user(user);
    return 0;
}

int run_user_show(const Arguments& args) {
    auto store = open_store(args);
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    print_user(*user);
    for (const PackInfo& pack : store->owned_packs(user->id))
        std::printf("owns\t%s\t%s\n", pack.slug.c_str(), pack.title.c_str());
    return 0;
}

int run_user_revoke(const Arguments& args) {
    auto store = open_store(args);
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    std::printf("revoked %d sessions\n", store->revoke_sessions_of(user->id));
    return 0;
}

int run_user_delete(const Arguments& args) {
    auto store = open_store(args);
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    store->delete_user(user->id);
    std::printf("deleted %s with its sessions, library and saves\n", user->email.c_str());
    return 0;
}

}  // namespace

std::vector<Command> user_commands() {
    const Flag email{"email", "EMAIL", "the account"};
    return {
        {{"user list", "Lists the accounts.", {database_flag(), config_flag()}}, &run_user_list},
        {{"user show",
          "Shows an account and its library.",
          {database_flag(), config_flag(), email}},
         &run_user_show},
        {{"user revoke-sessions",
          "Signs an account out on every device.",
          {database_flag(), config_flag(), email}},
         &run_user_revoke},
        {{"user delete",
          "Deletes an account with its sessions, library and saves.",
          {database_flag(), config_flag(), email}},
         &run_user_delete},
    };
}

}  // namespace quillory
