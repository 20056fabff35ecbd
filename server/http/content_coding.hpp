#pragma once
// Which precompressed form of a file a client takes, from its Accept-Encoding.

#include <string_view>

namespace quillory {

// Whether the header's list takes `coding` ("br", "gzip"): named, or by "*", with a weight
// above zero.
bool accepts_coding(std::string_view accept_encoding, std::string_view coding);

}  // namespace quillory
