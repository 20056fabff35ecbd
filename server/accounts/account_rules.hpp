#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillory {

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool looks_like_email(const std::string& email);
// Characters as the game counts them: UTF-8 code points.
std::size_t character_count(const std::string& text);
bool has_control_characters(const std::string& text);
// A real date in the form YYYY-MM-DD.
std::optional<CivilDate> parse_date(const std::string& text);
CivilDate date_of(std::int64_t unix_seconds);
bool is_after(const CivilDate& a, const CivilDate& b);
int age_on(const CivilDate& birth, const CivilDate& today);
// An account may have a pack when the pack has no minimum age or the account's birthdate
// proves the age; no birthdate proves nothing.
bool age_allows(const std::string& birthdate, std::int64_t min_age, std::int64_t now);

}  // namespace quillory
