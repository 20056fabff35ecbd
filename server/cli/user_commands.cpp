/*
 * Gives an operator the account commands: list, show, sign out, set a password, find clashing
 * identifiers and delete. Each handler opens the store, and those that act on one account look it
 * up by its flag and return 1 if it is not found, before anything is asked or changed. Results go
 * to standard output as tab-separated lines that scripts can split, while prompts and password
 * problems go to standard error.
 */
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "server/accounts/password_hasher.hpp"
#include "server/accounts/password_policy.hpp"
#include "server/cli/commands.hpp"
#include "server/cli/operator_context.hpp"

namespace quillory {

namespace {

// One line of standard input, never an argument: the command line shows in `ps` and in the
// shell's history. A terminal does not echo it.
std::string read_password_line() {
    // Only a real terminal whose settings could be read is changed and prompted; piped input is
    // read as it comes. The saved settings are needed to put the echo back.
    termios before{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
    if (terminal) {
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also throws away what was typed before the prompt, so stray keys do not become
        // part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("New password: ", stderr);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        // Restored before anything else is done with the line, as terminal settings outlive the
        // process. The user's Enter was not echoed, hence the newline.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
        std::fputs("\n", stderr);
    }
    // A file with Windows line ends leaves a carriage return that getline keeps, and it would
    // become part of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// An empty birthdate prints as "-", so the field is never blank.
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

// The account is looked up before the password is asked for, so a mistyped e-mail costs no typing.
// The new password must pass password_problem before it is hashed, and the stored one stays in
// place until replace_password runs.
int run_user_set_password(const Arguments& args) {
    auto store = open_store(args);
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    const std::string password = read_password_line();
    if (const std::optional<std::string> problem = password_problem(password)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    // Uses the default cost, whatever argon2 flags the server runs with.
    const std::optional<std::string> hash = argon2id_hash(password, Argon2Cost{});
    if (!hash) throw std::runtime_error("out of memory for the password hash");
    const int ended = store->replace_password(user->id, *hash, {});
    std::printf("set the password of %s; ended %d sessions\n", user->email.c_str(), ended);
    return 0;
}

// Each clash prints its kind and key on one line, then its accounts below, each led by a tab that
// sets them apart from the next clash.
int run_user_collisions(const Arguments& args) {
    auto store = open_store(args);
    for (const Store::IdentifierClash& clash : store->identifier_clashes()) {
        std::printf("%s\t%s\n", clash.kind.c_str(), clash.key.c_str());
        for (const User& user : clash.users) {
            std::fputs("\t", stdout);
            print_user(user);
        }
    }
    return 0;
}

int run_user_delete(const Arguments& args) {
    auto store = open_store(args);
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    store->delete_user(user->id);
    // The user was copied out of the store before the deletion, so the e-mail is still there to
    // print.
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
        {{"user set-password",
          "Sets an account's password, read from standard input, and signs it out everywhere.",
          {database_flag(), config_flag(), email}},
         &run_user_set_password},
        {{"user collisions",
          "Lists accounts whose e-mails or usernames are one once case and width are folded.",
          {database_flag(), config_flag()}},
         &run_user_collisions},
        {{"user delete",
          "Deletes an account with its sessions, library and saves.",
          {database_flag(), config_flag(), email}},
         &run_user_delete},
    };
}

}  // namespace quillory
