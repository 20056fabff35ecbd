// The account file reader on any bytes: it must return or refuse, and what it reads must write
// back as a file it reads again the same way.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/ql_account_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto account = marbleton::read_ql_account_file(text);
    if (!account) return 0;
    const std::string written =
        mb::to_file_text(marbleton::ql_account_file_json(*account, "2026-01-01T00:00:00"));
    const auto again = marbleton::read_ql_account_file(written);
    if (!again || again->use_query_routes != account->use_query_routes || again->legacy_token) {
        std::abort();
    }
    return 0;
}
