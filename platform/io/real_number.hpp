// A real number read from text as std::from_chars reads one: no leading space or '+', no
// hexadecimal, '.' as the decimal point whatever the locale.

#pragma once

#include <charconv>

namespace mb {

std::from_chars_result read_real(const char* first, const char* last, double& value);

}  // namespace mb
