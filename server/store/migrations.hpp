#pragma once

#include "server/store/database.hpp"

namespace quillory {

// Brings the schema to the newest version; safe to run from several processes at once.
// Returns the number of steps applied.
int apply_migrations(Database& db);
int schema_version(Database& db);

}  // namespace quillory
