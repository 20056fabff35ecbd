#include "server/accounts/username_rules.hpp"

#include <unicode/uchar.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace quillory {

namespace {

bool has_invisible_characters(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
            u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL))
            return true;
    }
    return false;
}

using SpoofChecker = std::unique_ptr<USpoofChecker, decltype(&uspoof_close)>;

// Scripts as UTS #39's moderately restrictive level allows them: one script, or Latin with
// one other that is not Cyrillic, Greek or Cherokee (Han with Latin, as Japanese names mix);
// digits of one system; no repeated combining marks or marks that hide a dot. Checking is
// thread-safe once the checker is set up.
const USpoofChecker& spoof_checker() {
    static const SpoofChecker checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        SpoofChecker made(uspoof_open(&status), &uspoof_close);
        uspoof_setChecks(made.get(),
                         USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE |
                             USPOOF_HIDDEN_OVERLAY,
                         &status);
        uspoof_setRestrictionLevel(made.get(), USPOOF_MODERATELY_RESTRICTIVE);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("cannot set up ICU's spoof checker: ") +
                                     u_errorName(status));
        return made;
    }();
    return *checker;
}

bool looks_like_another_name(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed = uspoof_check2UTF8(&spoof_checker(), text.data(),
                                             static_cast<int32_t>(text.size()), nullptr, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU's spoof check failed: ") + u_errorName(status));
    return failed != 0;
}

}  // namespace

std::optional<std::string> username_problem(const std::string& username) {
    if (has_invisible_characters(username))
        return "That username holds invisible or text-direction characters.";
    if (looks_like_another_name(username))
        return "That username mixes scripts or marks in a way that can imitate another name.";
    return std::nullopt;
}

}  // namespace quillory
