#pragma once

#include "server/store/database.hpp"

namespace quillory {

int latest_schema_version();
// Brings the schema to version `up_to`, the newest unless told; safe to run from several processes
// at once. Returns the number of steps applied.
int apply_migrations(Database& db, int up_to = latest_schema_version());
int schema_version(Database& db);

}  // namespace quillory
