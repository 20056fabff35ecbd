// Leaks LeakSanitizer is not to report in sanitized builds of the service.
#if defined(__SANITIZE_ADDRESS__)

// libpqxx 6 asks a connection for its encoding before it takes ownership of a statement's
// result; when the server ended the connection under the statement, that throws and the
// result (one small allocation per lost connection) is never freed. Its frames are not always
// named, so the library is.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpqxx\n";
}

#endif
