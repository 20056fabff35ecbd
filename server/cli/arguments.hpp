#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillory {

struct Flag {
    const char* name;        // without the leading "--"
    const char* value_name;  // nullptr for a switch
    const char* help;
    bool repeatable = false;  // each value is kept, joined with commas
};

struct CommandSyntax {
    const char* name;  // "serve", "pack add", ...
    const char* summary;
    std::vector<Flag> flags;
};

// Flags of one command, from an optional JSON config file (--config FILE, an object whose keys
// are flag names) overridden by the command line.
class Arguments {
  public:
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    // The last value given.
    std::string text(const std::string& name, const std::string& fallback = {}) const;
    // Every value of a flag given more than once (or as a JSON list in the config file).
    std::vector<std::string> texts(const std::string& name) const;
    // Throws std::invalid_argument with a readable message when the value is not a number.
    std::int64_t number(const std::string& name, std::int64_t fallback) const;
    void set(const std::string& name, const std::string& value) { values_[name] = {value}; }
    void add(const std::string& name, const std::string& value) { values_[name].push_back(value); }
    void set_all(const std::string& name, std::vector<std::string> values) {
        values_[name] = std::move(values);
    }

  private:
    std::map<std::string, std::vector<std::string>> values_;
};

// Returns false with `error` set for an unknown flag, a missing value or a bad config file.
bool parse_arguments(const CommandSyntax& syntax, const std::vector<std::string>& args,
                     Arguments& out, std::string& error);
std::string usage(const CommandSyntax& syntax);

}  // namespace quillory
