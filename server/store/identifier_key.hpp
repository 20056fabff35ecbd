#pragma once

#include <string>
#include <string_view>

namespace quillory {

// The form in which e-mails and usernames are compared: Unicode case folding with NFKC
// (ICU's NFKC_Casefold), so "émile" and "ÉMILE", or a name typed with a ligature or a
// full-width letter, are one identifier. Default-ignorable characters fold away.
std::string fold_key(std::string_view utf8);

// The key of the first schema: ASCII letters lower-cased, every other byte kept. Still the
// tie-break between accounts whose folded keys collided when folding was introduced.
std::string legacy_key(std::string_view text);

}  // namespace quillory
