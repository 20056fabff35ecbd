// std::from_chars where the standard library has it for doubles; libc++ (clang's, emscripten's)
// does not yet, so there strtod in the C locale, held to from_chars' grammar.

#include "platform/io/real_number.hpp"

#if !defined(__cpp_lib_to_chars)
#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <string>
#endif

namespace mb {

#if defined(__cpp_lib_to_chars)

std::from_chars_result read_real(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

#else

namespace {

locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// A number's first character as from_chars sees it; strtod would also skip space, take a '+'.
bool starts_number(char c) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || lower == 'i' || lower == 'n';
}

}  // namespace

std::from_chars_result read_real(const char* first, const char* last, double& value) {
    const bool negative = first != last && *first == '-';
    const char* digits = negative ? first + 1 : first;
    if (digits == last || !starts_number(*digits)) return {first, std::errc::invalid_argument};
    // from_chars reads the "0" of "0x1p3" and stops; strtod would read it as hexadecimal.
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = negative ? -0.0 : 0.0;
        return {digits + 1, std::errc{}};
    }
    const std::string text(first, last);  // strtod reads up to a terminating zero
    char* end = nullptr;
    errno = 0;
    const double number = strtod_l(text.c_str(), &end, c_locale());
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* rest = first + (end - text.c_str());
    if (errno == ERANGE) return {rest, std::errc::result_out_of_range};
    value = number;
    return {rest, std::errc{}};
}

#endif

}  // namespace mb
