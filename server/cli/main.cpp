// quillory-server: the account, pack and cloud-save service, and its operator commands.

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/cli/commands.hpp"
#include "server/store/sqlite_database.hpp"

namespace {

// The order of the groups here is the order in which print_overview() lists the commands and
// find_command() tries them.
std::vector<quillory::Command> all_commands() {
    std::vector<quillory::Command> all;
    for (auto group : {quillory::serve_commands, quillory::pack_commands, quillory::save_commands,
                       quillory::user_commands}) {
        std::vector<quillory::Command> commands = group();
        all.insert(all.end(), commands.begin(), commands.end());
    }
    return all;
}

void print_overview(const std::vector<quillory::Command>& commands, std::FILE* out) {
    std::fprintf(out,
                 "usage: quillory-server COMMAND [options]   (COMMAND --help for its options)\n\n");
    for (const quillory::Command& command : commands)
        std::fprintf(out, "  %-22s %s\n", command.syntax.name, command.syntax.summary);
}

// "pack add --slug x" -> the command "pack add" and the remaining words.
const quillory::Command* find_command(const std::vector<quillory::Command>& commands,
                                      const std::vector<std::string>& words, std::size_t& used) {
    // A name is either one word or two parted by a space, and `used` reports how many words it
    // took, so that main() can skip them: "pack add --slug x" gives 2. "pack" alone matches no
    // two-word name. When nothing matches, `used` is left as it was.
    for (const quillory::Command& command : commands) {
        const std::string name = command.syntax.name;
        const std::size_t space = name.find(' ');
        if (space == std::string::npos && !words.empty() && words[0] == name) {
            used = 1;
            return &command;
        }
        if (space != std::string::npos && words.size() >= 2 && words[0] == name.substr(0, space) &&
            words[1] == name.substr(space + 1)) {
            used = 2;
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

// Exits with 0 after printing help, 2 when the command line is wrong and 1 when a command throws
// for another reason; otherwise the exit code is the command's own.
int main(int argc, char** argv) {
    // Comes before any command runs, and so before one can open a store.
    quillory::configure_sqlite_for_threads();
    const std::vector<std::string> words(argv + 1, argv + argc);
    const std::vector<quillory::Command> commands = all_commands();
    // The empty check has to come first, since words[0] does not exist then. Help that was asked
    // for goes to standard output with exit code 0; a bare call gets the same text on standard
    // error with 2.
    if (words.empty() || words[0] == "--help" || words[0] == "help") {
        print_overview(commands, words.empty() ? stderr : stdout);
        return words.empty() ? 2 : 0;
    }
    std::size_t used = 0;
    // The result points into `commands`, which must stay alive and unchanged while it is used.
    const quillory::Command* command = find_command(commands, words, used);
    if (!command) {
        std::fprintf(stderr, "unknown command %s\n\n", words[0].c_str());
        print_overview(commands, stderr);
        return 2;
    }
    const std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(used),
                                        words.end());
    // Looked for before parsing, so --help works even when other options are wrong or lacking.
    for (const std::string& word : rest) {
        if (word == "--help") {
            std::fputs(quillory::usage(command->syntax).c_str(), stdout);
            return 0;
        }
    }
    quillory::Arguments args;
    std::string error;
    if (!quillory::parse_arguments(command->syntax, rest, args, error)) {
        std::fprintf(stderr, "%s\n\n%s", error.c_str(), quillory::usage(command->syntax).c_str());
        return 2;
    }
    // std::invalid_argument is itself a std::exception, so its handler must stand first.
    // required() and Arguments::number() throw it for bad options, which is why it ends with 2
    // like the parse errors above.
    try {
        return command->run(args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillory-server: %s\n", e.what());
        return 1;
    }
}
