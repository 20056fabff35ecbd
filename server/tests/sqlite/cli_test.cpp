/*
 * Runs the quillory-server program with the arguments an operator would type and judges it by its
 * exit code and the text it prints. Each test has a temp folder of its own with a SQLite file in
 * it, and commands of one test share state through that folder alone: one run migrates or adds,
 * and the next lists what is there. Order therefore matters within a test but not between tests.
 */
#include <gtest/gtest.h>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

// GoogleTest builds a new fixture for each test, so dir_ and the database in it start out empty
// every time.
class CliTest : public ::testing::Test {
  protected:
    Finished run(std::vector<std::string> args) { return run_cli(dir_, std::move(args)); }
    // Only names the file; the first command that opens the database has to create it.
    std::string db() const { return "sqlite:" + (dir_ / "cli.sqlite3").string(); }
    TempDir dir_;
};

TEST_F(CliTest, EveryCommandExplainsItself) {
    const std::vector<std::vector<std::string>> commands = {{"serve"},
                                                            {"migrate"},
                                                            {"pack", "add"},
                                                            {"pack", "grant"},
                                                            {"pack", "list"},
                                                            {"save", "history"},
                                                            {"save", "restore"},
                                                            {"user", "list"},
                                                            {"user", "show"},
                                                            {"user", "revoke-sessions"},
                                                            {"user", "delete"},
                                                            {"user", "set-password"},
                                                            {"user", "collisions"}};
    // Copied on purpose, since --help is appended to it.
    for (std::vector<std::string> command : commands) {
        command.push_back("--help");
        const Finished help = run(command);
        EXPECT_EQ(help.exit_code, 0) << command[0];
        // Only the first word is compared, so for "pack add" the text looked for is "usage:
        // quillory-server pack".
        EXPECT_NE(help.output.find("usage: quillory-server " + command[0]), std::string::npos)
            << help.output;
        // The help must name at least one option.
        EXPECT_NE(help.output.find("--"), std::string::npos);
    }
    const Finished overview = run({"--help"});
    EXPECT_EQ(overview.exit_code, 0);
    for (const char* name : {"serve", "migrate", "pack add", "save restore", "user list"})
        EXPECT_NE(overview.output.find(name), std::string::npos) << name;
}

TEST_F(CliTest, RefusesBadCommandsAndFlags) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case is meant to have a single fault, so that the message can be tied to it; the serve
    // cases therefore carry otherwise complete flags. The four loopback cases cover both
    // wildcards, an outside address and the IPv4 wildcard written as an IPv6 address. A /33 is one
    // more than the 32 bits of an IPv4 address. The last case names a ZIP that does not exist, yet
    // the message must still speak of the slug.
    const Case cases[] = {
        {{"fly"}, "unknown command"},
        {{"serve", "--wings"}, "unknown option --wings"},
        {{"serve", "--listen"}, "--listen needs"},
        {{"serve", "--listen", "0.0.0.0:0", "--plain-http", "--database", db()}, "loopback"},
        {{"serve", "--listen", "192.0.2.1:8080", "--plain-http", "--database", db()}, "loopback"},
        {{"serve", "--listen", "[::]:0", "--plain-http", "--database", db()}, "loopback"},
        {{"serve", "--listen", "[::ffff:0.0.0.0]:0", "--plain-http", "--database", db()},
         "loopback"},
        {{"serve", "--listen", "127.0.0.1:0", "--plain-http", "--trusted-proxy", "10.0.0.0/33",
          "--database", db()},
         "prefix"},
        {{"serve", "--listen", "127.0.0.1:0", "--database", db()}, "--tls-cert"},
        {{"serve", "--listen", "127.0.0.1:0", "--plain-http", "--threads", "many", "--database",
          db()},
         "whole number"},
        {{"serve", "--listen", "127.0.0.1:0", "--plain-http", "--io-threads", "-1", "--database",
          db()},
         "--io-threads cannot be negative"},
        {{"serve", "--listen", "127.0.0.1:0", "--plain-http", "--save-rate-per-minute", "0",
          "--database", db()},
         "--save-rate-per-minute must be at least 1"},
        {{"serve", "--listen", "127.0.0.1:0", "--plain-http", "--session-max-seconds", "-5",
          "--database", db()},
         "--session-max-seconds must be at least 1"},
        {{"serve", "--listen", "127.0.0.1:0", "--plain-http", "--max-save-kib", "-1", "--database",
          db()},
         "--max-save-kib must be at least 1"},
        {{"migrate", "--database", "mysql://x"}, "sqlite:PATH or postgresql://"},
        {{"pack", "add", "--slug", "x", "--title", "X", "--database", db()}, "one of --folder"},
        {{"pack", "add", "--slug", "Bad Slug", "--title", "X", "--zip", "/nonexistent",
          "--database", db()},
         "slug"},
    };
    // A serve case must end by itself: if the flags were accepted, the service would go on running
    // instead of giving an exit code.
    for (const Case& c : cases) {
        const Finished finished = run(c.args);
        EXPECT_NE(finished.exit_code, 0) << c.args[0];
        // Matches a fragment, so the rest of a message can be reworded without breaking the test.
        EXPECT_NE(finished.output.find(c.says), std::string::npos) << finished.output;
    }
}

TEST_F(CliTest, MigrateIsRepeatableAndSeedsOnlyAnEmptyDatabase) {
    const Finished first = run({"migrate", "--database", db(), "--seed-demo-packs"});
    EXPECT_EQ(first.exit_code, 0) << first.output;
    EXPECT_NE(first.output.find("schema version 3 (3 steps applied)"), std::string::npos);
    EXPECT_NE(first.output.find("seeded 4 demo packs"), std::string::npos) << first.output;
    // The very same command again: the schema is current and the packs are there, so it must apply
    // 0 steps and not mention seeding.
    const Finished second = run({"migrate", "--database", db(), "--seed-demo-packs"});
    EXPECT_NE(second.output.find("(0 steps applied)"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("seeded"), std::string::npos);
    const Finished list = run({"pack", "list", "--database", db()});
    // Fields are separated by tabs, and this pins their order for anyone who parses the list.
    EXPECT_NE(list.output.find("harbour-after-dark\tHarbour After Dark\tmin_age=18"),
              std::string::npos)
        << list.output;
}

TEST_F(CliTest, ABuildRefusesASchemaNewerThanItKnows) {
    ASSERT_EQ(run({"migrate", "--database", db()}).exit_code, 0);
    // Added next to the rows of the real migration, this makes the database claim version 99 while
    // its tables are still those of version 3. Only the recorded number can cause the refusal.
    run_sql(db(), "INSERT INTO schema_migrations (version, applied_at) VALUES (99, 0)");
    // The first list spells out its type because the loop cannot deduce it from bare braces; the
    // other two convert to it. A command that merely lists users must refuse as well as migrate
    // and serve.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"migrate", "--database", db()},
          {"serve", "--listen", "127.0.0.1:0", "--plain-http", "--database", db()},
          {"user", "list", "--database", db()}}) {
        const Finished finished = run(args);
        EXPECT_NE(finished.exit_code, 0) << args[0];
        EXPECT_NE(finished.output.find("schema is version 99, newer than this build's 3"),
                  std::string::npos)
            << finished.output;
    }
}

TEST_F(CliTest, ConfigFileSuppliesOptionsAndFlagsOverrideIt) {
    // The keys are the flag names without their dashes, and `true` stands for a flag that takes no
    // value.
    write_file(dir_ / "quillory.json",
               nlohmann::json{{"database", db()}, {"seed-demo-packs", true}}.dump());
    const Finished migrate = run({"migrate", "--config", (dir_ / "quillory.json").string()});
    EXPECT_EQ(migrate.exit_code, 0) << migrate.output;
    EXPECT_NE(migrate.output.find("seeded 4"), std::string::npos) << migrate.output;
    const std::string other = "sqlite:" + (dir_ / "other.sqlite3").string();
    const Finished list =
        run({"pack", "list", "--config", (dir_ / "quillory.json").string(), "--database", other});
    // The file's own database holds 4 packs by now, so empty output proves that --database won.
    // The file also asks for demo packs, and this shows that listing does not seed them.
    EXPECT_EQ(list.output, "") << "the flag's database is empty";
}

TEST_F(CliTest, PacksFromAZipAndUsersOfTheOperator) {
    std::filesystem::create_directories(dir_ / "pack");
    // Only the eight bytes of the PNG signature, with no image behind them; that is enough for the
    // pack to be accepted.
    write_file(dir_ / "pack" / "a.png", "\x89PNG\r\n\x1a\n");
    const std::string db_url = db();
    ASSERT_EQ(run({"pack", "add", "--slug", "from-folder", "--title", "F", "--folder",
                   (dir_ / "pack").string(), "--database", db_url})
                  .exit_code,
              0);
    // Python writes the archive, so the ZIP reader is tested on a file that the server's own code
    // did not make. The doubled backslash leaves the escape for Python to read.
    const Finished zipped = run_program(
        {"python3", "-c",
         "import sys, zipfile\n"
         "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('pics/b.png', b'\\x89PNG')",
         (dir_ / "ready.zip").string()},
        dir_ / "python.txt");
    ASSERT_EQ(zipped.exit_code, 0) << zipped.output;
    const Finished from_zip =
        run({"pack", "add", "--slug", "from-zip", "--title", "Z", "--min-age", "12", "--zip",
             (dir_ / "ready.zip").string(), "--database", db_url});
    EXPECT_EQ(from_zip.exit_code, 0) << from_zip.output;
    // The size reported must be that of the archive file as given, not of the picture inside it.
    EXPECT_NE(from_zip.output.find("added from-zip (" +
                                   std::to_string(std::filesystem::file_size(dir_ / "ready.zip")) +
                                   " bytes"),
              std::string::npos)
        << from_zip.output;
    // No `pack grant` was run for this pack, and it is still listed as granted.
    EXPECT_NE(
        run({"pack", "list", "--database", db_url}).output.find("from-zip\tZ\tmin_age=12\tgranted"),
        std::string::npos);
    // Begins with the two letters that ZIP signatures begin with, so a check of those alone would
    // let it through.
    write_file(dir_ / "not.zip", "PK but not really");
    const Finished bad = run({"pack", "add", "--slug", "z", "--title", "Z", "--zip",
                              (dir_ / "not.zip").string(), "--database", db_url});
    EXPECT_NE(bad.exit_code, 0);
    EXPECT_NE(bad.output.find("not a ZIP"), std::string::npos) << bad.output;

    {
        // The inner block destroys the service before the commands below work on the same database
        // file.
        Service service(db_url, dir_ / "service.log");
        Client(service.port(), RouteForm::clean).register_account("user@example.com", "2001-02-03");
    }
    const Finished list = run({"user", "list", "--database", db_url});
    EXPECT_NE(list.output.find("user@example.com\tuser\tuser\tbirthdate=2001-02-03"),
              std::string::npos)
        << list.output;
    // The account was registered in lower case, so this finds it only if the lookup ignores case.
    const Finished show =
        run({"user", "show", "--email", "USER@example.com", "--database", db_url});
    EXPECT_EQ(show.exit_code, 0) << show.output;
    // An unknown address must give exactly 1, which a script can tell from the 0 of a user found.
    EXPECT_EQ(
        run({"user", "show", "--email", "nobody@example.com", "--database", db_url}).exit_code, 1);
    EXPECT_EQ(
        run({"user", "delete", "--email", "user@example.com", "--database", db_url}).exit_code, 0);
    // With its one user deleted the list prints nothing at all, not even a heading.
    EXPECT_EQ(run({"user", "list", "--database", db_url}).output, "");
}

}  // namespace
}  // namespace quillory::test
