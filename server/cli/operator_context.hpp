#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/cli/arguments.hpp"
#include "server/store/store.hpp"

namespace quillory {

constexpr const char* kDefaultDatabase = "sqlite:quillory.sqlite3";

// An operator command's store, migrated to the newest schema.
std::unique_ptr<Store> open_store(const Arguments& args, std::size_t connections = 1);
// The account named by --email; prints a message and returns nullopt when there is none.
std::optional<User> account_of(Store& store, const Arguments& args);
std::string required(const Arguments& args, const char* name);
std::string format_time(std::int64_t unix_seconds);
// One line on standard error per group of accounts whose identifiers now fold to one key.
void report_identifier_clashes(Store& store);

}  // namespace quillory
