/*
 * Turns a command's words, and optionally a JSON config file, into named lists of text values, and
 * prints the matching usage text. parse_arguments() first collects the command line on its own,
 * then loads the file it may name into the result, and last copies the command line's values over
 * it. Values stay text until a reader such as number() converts them.
 */
#include "server/cli/arguments.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace quillory {

namespace {

const Flag* find_flag(const CommandSyntax& syntax, const std::string& name) {
    for (const Flag& flag : syntax.flags)
        if (name == flag.name) return &flag;
    return nullptr;
}

bool load_config(const CommandSyntax& syntax, const std::string& path, Arguments& out,
                 std::string& error) {
    std::ifstream in(path);
    // With exceptions turned off, a missing or malformed file gives a discarded value, which is
    // not an object either, so one check covers all three cases.
    const nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (!config.is_object()) {
        error = "the config file " + path + " is not a JSON object";
        return false;
    }
    for (const auto& [name, value] : config.items()) {
        const Flag* flag = find_flag(syntax, name);
        if (!flag) continue;  // one file may configure several commands
        // Everything is stored as text: a string as it is, a list of strings as several values,
        // and a number as its JSON text, so 5 becomes "5" for number() to read.
        if (value.is_string())
            out.set(name, value.get<std::string>());
        else if (value.is_array() && std::all_of(value.begin(), value.end(),
                                                 [](const auto& v) { return v.is_string(); })) {
            out.set_all(name, value.get<std::vector<std::string>>());
        } else if (value.is_boolean()) {
            // has() looks only at whether a name is present, so false must store nothing: {"free":
            // false} leaves the switch off.
            if (value.get<bool>()) out.set(name, "");
        } else
            out.set(name, value.dump());
    }
    return true;
}

}  // namespace

std::string Arguments::text(const std::string& name, const std::string& fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() || found->second.empty() ? fallback : found->second.back();
}

std::vector<std::string> Arguments::texts(const std::string& name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::vector<std::string>() : found->second;
}

std::int64_t Arguments::number(const std::string& name, std::int64_t fallback) const {
    const auto found = values_.find(name);
    if (found == values_.end() || found->second.empty()) return fallback;
    const std::string& text = found->second.back();
    std::size_t used = 0;
    try {
        const std::int64_t value = std::stoll(text, &used);
        // Trailing text is refused: "12x" uses 2 of its 3 characters and falls through to the same
        // error as text that stoll rejects by throwing.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("--" + name + " needs a whole number");
}

bool parse_arguments(const CommandSyntax& syntax, const std::vector<std::string>& args,
                     Arguments& out, std::string& error) {
    // Kept apart from `out` because --config may stand anywhere among the words, and the file has
    // to be applied before the flags that override it.
    Arguments command_line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            error = "unexpected argument " + arg;
            return false;
        }
        std::string name = arg.substr(2);
        std::string value;
        const std::size_t equals = name.find('=');
        const bool inline_value = equals != std::string::npos;
        if (inline_value) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const Flag* flag = find_flag(syntax, name);
        if (!flag) {
            error = "unknown option --" + name + " for " + syntax.name;
            return false;
        }
        // Without an inline "=value" the next word is taken whatever it looks like, even if it
        // starts with "--". A switch takes no word and is stored with an empty value.
        if (flag->value_name && !inline_value) {
            if (i + 1 >= args.size()) {
                error = "--" + name + " needs " + flag->value_name;
                return false;
            }
            value = args[++i];
        }
        command_line.add(name, value);
    }
    if (command_line.has("config") && !load_config(syntax, command_line.text("config"), out, error))
        return false;
    // set_all() replaces a list instead of extending it: a repeatable flag on the command line
    // drops all the file's values for that name.
    for (const Flag& flag : syntax.flags)
        if (command_line.has(flag.name)) out.set_all(flag.name, command_line.texts(flag.name));
    return true;
}

std::string usage(const CommandSyntax& syntax) {
    std::string text = "usage: quillory-server " + std::string(syntax.name) + " [options]\n" +
                       syntax.summary + "\n\noptions:\n";
    for (const Flag& flag : syntax.flags) {
        std::string left = "  --" + std::string(flag.name);
        if (flag.value_name) left += " " + std::string(flag.value_name);
        // Pads the flag column to 30 characters so the help texts line up; a longer flag just
        // pushes its own help to the right.
        if (left.size() < 30) left.resize(30, ' ');
        text += left + " " + flag.help + "\n";
    }
    return text;
}

}  // namespace quillory
