/*
 * Loads a shared library and looks up its entry points, printing the reason for a failure and
 * returning null.
 */
#include "platform/base/first_use_library.hpp"

#include <dlfcn.h>

#include <cstdio>

namespace mb {

void* open_library_for_good(const char* soname) {
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) std::fprintf(stderr, "not loaded: %s\n", dlerror());
    return library;
}

void* library_entry_point(void* library, const char* name) {
    void* entry = dlsym(library, name);
    if (!entry) std::fprintf(stderr, "not loaded: %s\n", dlerror());
    return entry;
}

}  // namespace mb
