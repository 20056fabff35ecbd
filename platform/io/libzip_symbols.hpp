#pragma once
// libzip, loaded with dlopen when the first archive is opened rather than linked: only a pack
// download opens one, and libzip brings OpenSSL's libcrypto (for encrypted archives) with it.
// The header still gives the types; each entry point is a pointer of the declared function's
// type, named without the "zip_" prefix. In the browser the table holds the linked functions.

#include <zip.h>

namespace mb {

#define MB_LIBZIP_ENTRY_POINTS(X)   \
    X(discard)                      \
    X(error_fini)                   \
    X(error_init_with_code)         \
    X(error_strerror)               \
    X(fclose)                       \
    X(fdopen)                       \
    X(file_get_external_attributes) \
    X(file_strerror)                \
    X(fopen_index)                  \
    X(fread)                        \
    X(get_num_entries)              \
    X(stat_index)                   \
    X(strerror)

struct LibzipSymbols {
#define MB_LIBZIP_MEMBER(name) decltype(&::zip_##name) name = nullptr;
    MB_LIBZIP_ENTRY_POINTS(MB_LIBZIP_MEMBER)
#undef MB_LIBZIP_MEMBER
};

// Loads libzip on the first call (from any thread; later calls wait for the first) and keeps it
// for the life of the process. None when the library or one of its entry points is missing.
const LibzipSymbols* libzip_symbols();

}  // namespace mb
