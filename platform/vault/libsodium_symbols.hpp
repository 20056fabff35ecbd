#pragma once
// libsodium, loaded with dlopen when a token is first sealed or opened in a file rather than
// linked: only a signed-in player without a Secret Service needs it. The header still gives
// the types and sizes; each entry point is a pointer of the declared function's own type.

#include <sodium.h>

namespace mb {

#define MB_LIBSODIUM_ENTRY_POINTS(X) \
    X(crypto_generichash_final)      \
    X(crypto_generichash_init)       \
    X(crypto_generichash_update)     \
    X(crypto_secretbox_easy)         \
    X(crypto_secretbox_open_easy)    \
    X(randombytes_buf)               \
    X(sodium_init)                   \
    X(sodium_memzero)

struct LibsodiumSymbols {
#define MB_LIBSODIUM_MEMBER(name) decltype(&::name) name = nullptr;
    MB_LIBSODIUM_ENTRY_POINTS(MB_LIBSODIUM_MEMBER)
#undef MB_LIBSODIUM_MEMBER
};

// Loads libsodium and initialises it on the first call (from any thread; later calls wait for
// the first) and keeps it for the life of the process. None when the library or one of its
// entry points is missing, or it would not initialise.
const LibsodiumSymbols* libsodium_symbols();

}  // namespace mb
