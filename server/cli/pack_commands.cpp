/*
 * Implements the operator commands that add, grant and list packs. pack_commands() ties each
 * command's syntax to its function, which main() calls with the parsed arguments. Each function
 * opens the store itself, prints results to standard output and returns the exit code; a missing
 * required option leaves as an exception that main() turns into a message.
 */
#include <cstdio>
#include <ctime>

#include "server/cli/commands.hpp"
#include "server/cli/operator_context.hpp"
#include "server/packs/pack_import.hpp"

namespace quillory {

namespace {

int run_pack_add(const Arguments& args) {
    // The two are equal when both or neither are given, so this one test demands exactly one
    // source.
    if (args.has("folder") == args.has("zip")) {
        std::fprintf(stderr, "pack add takes one of --folder DIR and --zip FILE\n");
        return 2;
    }
    // Built before the store is opened, so a missing slug or title or a malformed age stops the
    // command before the database is touched. Braces evaluate from left to right: with both
    // missing, the slug is the one reported.
    const PackSource source{required(args, "slug"),
                            required(args, "title"),
                            args.text("app", "marbleton"),
                            args.number("min-age", 0),
                            args.has("free"),
                            args.has("folder") ? args.text("folder") : args.text("zip")};
    auto store = open_store(args);
    const std::string error = import_pack(*store, source);
    if (!error.empty()) {
        std::fprintf(stderr, "cannot add the pack: %s\n", error.c_str());
        return 1;
    }
    // import_pack() returns only an error text, empty on success, so the size and digest are read
    // back from the store.
    const std::optional<PackInfo> pack = store->pack(source.slug);
    std::printf("added %s (%lld bytes, sha256 %s)\n", source.slug.c_str(),
                static_cast<long long>(pack->size), pack->sha256.c_str());
    return 0;
}

// The account and the pack are both looked up before grant() is called, so a mistyped email or
// slug ends with 1 and grants nothing.
int run_pack_grant(const Arguments& args) {
    auto store = open_store(args);
    const std::string slug = required(args, "slug");
    const std::optional<User> user = account_of(*store, args);
    if (!user) return 1;
    if (!store->pack(slug)) {
        std::fprintf(stderr, "no pack with the slug %s\n", slug.c_str());
        return 1;
    }
    store->grant(user->id, slug, std::time(nullptr));
    std::printf("granted %s to %s\n", slug.c_str(), user->email.c_str());
    return 0;
}

int run_pack_list(const Arguments& args) {
    auto store = open_store(args);
    // Fields are parted by tabs because titles may hold spaces. The casts make the arguments match
    // %lld whatever integer type the fields have.
    for (const PackInfo& pack : store->all_packs())
        std::printf("%s\t%s\t%s\tmin_age=%lld\t%s\t%lld bytes\n", pack.app_slug.c_str(),
                    pack.slug.c_str(), pack.title.c_str(), static_cast<long long>(pack.min_age),
                    pack.free ? "free" : "granted", static_cast<long long>(pack.size));
    return 0;
}

}  // namespace

// The names are what find_command() compares with the typed words, so they need exactly one space
// between their two parts. A flag must be listed here to be accepted on the command line or picked
// up from a config file. The nullptr in "free" makes it a switch that takes no value.
std::vector<Command> pack_commands() {
    return {
        {{"pack add",
          "Adds or replaces a pack from a folder of pictures or a ZIP archive.",
          {database_flag(),
           config_flag(),
           {"slug", "SLUG", "the pack's id (a-z, 0-9, - and _)"},
           {"title", "TEXT", "the title players see"},
           {"app", "SLUG", "the app the pack belongs to (default marbleton)"},
           {"min-age", "N", "minimum age of the player (default 0)"},
           {"free", nullptr, "granted to every new account; downloadable by every account"},
           {"folder", "DIR", "folder whose files become the archive"},
           {"zip", "FILE", "ready ZIP archive"}}},
         &run_pack_add},
        {{"pack grant",
          "Adds a pack to an account's library.",
          {database_flag(),
           config_flag(),
           {"slug", "SLUG", "the pack"},
           {"email", "EMAIL", "the account"}}},
         &run_pack_grant},
        {{"pack list", "Lists the packs.", {database_flag(), config_flag()}}, &run_pack_list},
    };
}

}  // namespace quillory
