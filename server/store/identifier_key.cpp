/*
 * Computes comparison keys for identifiers, one through ICU's Unicode folding and one byte by byte
 * for ASCII letters.
 */
#include "server/store/identifier_key.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace quillory {

std::string fold_key(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    icu::UnicodeString folded;
    // Without an instance there is nothing to call. Both ICU calls share status, so the one check
    // below catches a failure of either.
    if (U_SUCCESS(status))
        folded = fold->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                     utf8.data(), static_cast<int32_t>(utf8.size()))),
                                 status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("cannot fold an identifier: ") + u_errorName(status));
    std::string key;
    folded.toUTF8String(key);
    return key;
}

std::string legacy_key(std::string_view text) {
    std::string key(text);
    // 'Q' becomes 'q' (81 - 65 + 97 = 113), while the UTF-8 bytes of "É" lie outside A to Z and
    // stay.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace quillory
