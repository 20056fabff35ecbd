#pragma once

#include <vector>

#include "server/cli/arguments.hpp"

namespace quillory {

struct Command {
    CommandSyntax syntax;
    int (*run)(const Arguments& args);  // returns the process exit code
};

// Flags that every command takes.
Flag database_flag();
Flag config_flag();

std::vector<Command> serve_commands();
std::vector<Command> pack_commands();
std::vector<Command> save_commands();
std::vector<Command> user_commands();

}  // namespace quillory
