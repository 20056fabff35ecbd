/*
 * Checks account text and does the calendar arithmetic behind birthdates and minimum ages. The
 * functions keep no state and report a bad value through their result instead of throwing. An age
 * check runs from text through parse_date to a CivilDate, which is then compared with the UTC day
 * that date_of makes from the clock.
 */
#include "server/accounts/account_rules.hpp"

#include <chrono>
#include <tuple>

namespace quillory {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int digits(const std::string& text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; parse_date tests that before it calls this.
int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool looks_like_email(const std::string& email) {
    const std::size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    for (const char c : email)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    const std::string domain = email.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < domain.size() &&
           domain.find("..") == std::string::npos && domain.front() != '.';
}

std::size_t character_count(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 count as
    // one character.
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

bool has_control_characters(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::optional<CivilDate> parse_date(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // digits() does no checking of its own, so each position it will read is tested first.
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!is_digit(text[i])) return std::nullopt;
    const CivilDate date{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > days_in_month(date.year, date.month))
        return std::nullopt;
    return date;
}

CivilDate date_of(std::int64_t unix_seconds) {
    using namespace std::chrono;
    // floor rounds towards the past, so second -1 falls on 1969-12-31 and not on 1970-01-01.
    const year_month_day ymd{floor<days>(sys_seconds{seconds{unix_seconds}})};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

bool is_after(const CivilDate& a, const CivilDate& b) {
    return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
}

int age_on(const CivilDate& birth, const CivilDate& today) {
    // Born 2010-06-15, someone is 13 on 2024-06-14 and 14 a day later. A birthday on 29 February
    // counts from 1 March in a common year.
    const bool before_birthday =
        std::tie(today.month, today.day) < std::tie(birth.month, birth.day);
    return today.year - birth.year - (before_birthday ? 1 : 0);
}

bool age_allows(const std::string& birthdate, std::int64_t min_age, std::int64_t now) {
    if (min_age <= 0) return true;
    const std::optional<CivilDate> birth = parse_date(birthdate);
    return birth && age_on(*birth, date_of(now)) >= min_age;
}

}  // namespace quillory
