#include "server/store/database.hpp"

namespace quillory {

// Engines whose substr() of a stored value reads only the part asked for (PostgreSQL on an
// uncompressed TOAST value); SQLite reads the whole value, so it has its own.
std::optional<std::string> Database::blob_slice(const BlobCell& cell, std::int64_t offset,
                                                std::size_t length) {
    std::vector<Value> params = {Value::integer(offset + 1),
                                 Value::integer(static_cast<std::int64_t>(length))};
    params.insert(params.end(), cell.params.begin(), cell.params.end());
    const std::string sql = "SELECT substr(" + std::string(cell.column) +
                            ", CAST(? AS INT), CAST(? AS INT)) FROM " + std::string(cell.table) +
                            " WHERE " + std::string(cell.where);
    Rows rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front().front());
}

}  // namespace quillory
