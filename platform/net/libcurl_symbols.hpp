#pragma once
// libcurl, loaded with dlopen when the first request needs it rather than linked: the library
// and the thirty or so libraries behind it (TLS, HTTP/2, Kerberos, LDAP, ...) would otherwise
// load, and be searched by every later relocation, at every start, before the first frame. The
// header still gives the types; each entry point is a pointer of the declared function's type,
// named without the "curl_" prefix (curl.h defines some of the names as macros).

#include <curl/curl.h>

namespace mb {

#define MB_LIBCURL_ENTRY_POINTS(X) \
    X(easy_cleanup)                \
    X(easy_getinfo)                \
    X(easy_init)                   \
    X(easy_pause)                  \
    X(easy_setopt)                 \
    X(easy_strerror)               \
    X(free)                        \
    X(global_init)                 \
    X(multi_add_handle)            \
    X(multi_cleanup)               \
    X(multi_info_read)             \
    X(multi_init)                  \
    X(multi_perform)               \
    X(multi_remove_handle)         \
    X(slist_append)                \
    X(slist_free_all)              \
    X(url)                         \
    X(url_cleanup)                 \
    X(url_get)                     \
    X(url_set)

struct LibcurlSymbols {
#define MB_LIBCURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    MB_LIBCURL_ENTRY_POINTS(MB_LIBCURL_MEMBER)
#undef MB_LIBCURL_MEMBER
};

// Loads and initialises libcurl on the first call (from any thread; later calls wait for the
// first) and keeps it for the life of the process. None when the library or one of its entry
// points is missing; the reason is then written to the standard error once.
const LibcurlSymbols* libcurl_symbols();
// Whether a call above has finished loading it, without waiting for one under way.
bool libcurl_loaded();

}  // namespace mb
