#pragma once

#include <cstddef>
#include <string_view>

namespace quillory {

// One byte range of a download. Several ranges in one header are answered with the whole
// archive (a client asking for many pieces gets them all, once), as is a header that cannot be
// read; a range that starts past the end is unsatisfiable (416).
struct ByteRange {
    enum class Kind { whole, partial, unsatisfiable };
    Kind kind = Kind::whole;
    std::size_t first = 0;
    std::size_t length = 0;
};

ByteRange choose_range(std::string_view header, std::size_t size);

}  // namespace quillory
