// Reals read as std::from_chars reads them, on every standard library the game builds with.

#include "platform/io/real_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace mb {
namespace {

// Runs read_real over texts with an expected error, value and stopping point, then covers two
// cases the table cannot hold: an end that lies before the terminating zero, and NaN, which never
// compares equal. Each value starts at 0.0, and a refused text must leave 0.0 there.
struct RealCase {
    const char* text;
    std::errc error;
    double value;           // when read
    std::size_t read_size;  // characters taken
};

TEST(RealNumberTest, ReadsTheFromCharsGrammar) {
    const double inf = std::numeric_limits<double>::infinity();
    // Reading stops at the longest valid number: "1e" gives 1 because an exponent needs digits,
    // and "0x10" gives 0 and stops at the x. An invalid text takes no characters, but "1e999" is
    // well formed, so all 5 are taken although its value does not fit.
    const RealCase cases[] = {
        {"1.5", std::errc{}, 1.5, 3},
        {"-2e3", std::errc{}, -2000.0, 4},
        {".25", std::errc{}, 0.25, 3},
        {"7px", std::errc{}, 7.0, 1},
        {"1,5", std::errc{}, 1.0, 1},  // '.' only, whatever the locale
        {"1e", std::errc{}, 1.0, 1},
        {"0x10", std::errc{}, 0.0, 1},  // no hexadecimal
        {"inf", std::errc{}, inf, 3},
        {"-Infinity", std::errc{}, -inf, 9},
        {" 1", std::errc::invalid_argument, 0.0, 0},
        {"+1", std::errc::invalid_argument, 0.0, 0},
        {"-+1", std::errc::invalid_argument, 0.0, 0},
        {"-", std::errc::invalid_argument, 0.0, 0},
        {".", std::errc::invalid_argument, 0.0, 0},
        {"", std::errc::invalid_argument, 0.0, 0},
        {"px", std::errc::invalid_argument, 0.0, 0},
        {"1e999", std::errc::result_out_of_range, 0.0, 5},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = c.text + std::strlen(c.text);
        double value = 0.0;
        const std::from_chars_result result = read_real(c.text, end, value);
        EXPECT_EQ(result.ec, c.error);
        EXPECT_EQ(result.ptr, c.text + c.read_size);
        EXPECT_EQ(value, c.value);
    }
}

TEST(RealNumberTest, StopsAtTheEndGivenNotAtATerminatingZero) {
    const char text[] = "12345";
    double value = 0.0;
    // Only "12" lies in the range; reading on to the zero would give 12345.
    const std::from_chars_result result = read_real(text, text + 2, value);
    EXPECT_EQ(result.ec, std::errc{});
    EXPECT_EQ(result.ptr, text + 2);
    EXPECT_EQ(value, 12.0);
}

TEST(RealNumberTest, ReadsNotANumber) {
    const char text[] = "nan";
    double value = 0.0;
    EXPECT_EQ(read_real(text, text + 3, value).ec, std::errc{});
    EXPECT_TRUE(std::isnan(value));
}

}  // namespace
}  // namespace mb
