// SVG through SDL_image's nanosvg, always rasterised at the target size. The declared size only
// keeps a small drawing small: the box handed to SDL_image bounds the raster whatever the file
// says, so a wrong reading here can cost sharpness but never memory.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/io/image_codecs.hpp"
#include "platform/io/picture_library_symbols.hpp"
#include "platform/io/real_number.hpp"

// GCC names AddressSanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define MB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MB_LEAK_CHECKED 1
#endif
#endif
#if defined(MB_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace mb {

namespace {

// Sides beyond this are not drawings; they are clamped so that products stay in range.
constexpr double kLargestSide = 1e9;

std::int64_t whole_pixels(double length) {
    return static_cast<std::int64_t>(std::ceil(std::min(length, kLargestSide)));
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// From "<svg" to its closing '>', or empty.
std::string_view root_tag(std::string_view text) {
    for (std::size_t at = text.find("<svg"); at != std::string_view::npos;
         at = text.find("<svg", at + 1)) {
        const std::size_t after = at + 4;
        if (after < text.size() && (is_space(text[after]) || text[after] == '>')) {
            const std::size_t end = text.find('>', after);
            return end == std::string_view::npos ? std::string_view{}
                                                 : text.substr(after, end - after);
        }
    }
    return {};
}

// The quoted value of an attribute of the tag, or empty.
std::string_view attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos;
         at = tag.find(name, at + 1)) {
        if (at == 0 || !is_space(tag[at - 1])) continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && is_space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && is_space(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const std::size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) return {};
        return tag.substr(i + 1, end - i - 1);
    }
    return {};
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// A side in pixels: a bare number or one in "px"; other units are not worth guessing at.
std::optional<double> pixel_length(std::string_view value) {
    value = trimmed(value);
    double number = 0.0;
    const auto [rest, error] = read_real(value.data(), value.data() + value.size(), number);
    if (error != std::errc{}) return std::nullopt;
    const std::string_view unit =
        trimmed({rest, static_cast<std::size_t>(value.data() + value.size() - rest)});
    if (!unit.empty() && unit != "px") return std::nullopt;
    if (!std::isfinite(number) || number <= 0.0) return std::nullopt;
    return number;
}

// The width and height of "min-x min-y width height", separated by spaces or commas.
std::optional<PictureSize> view_box_size(std::string_view value) {
    double numbers[4] = {};
    const char* at = value.data();
    const char* end = value.data() + value.size();
    for (double& number : numbers) {
        while (at < end && (is_space(*at) || *at == ',')) ++at;
        const auto [next, error] = read_real(at, end, number);
        if (error != std::errc{}) return std::nullopt;
        at = next;
    }
    if (!std::isfinite(numbers[2]) || !std::isfinite(numbers[3]) || numbers[2] <= 0.0 ||
        numbers[3] <= 0.0) {
        return std::nullopt;
    }
    return PictureSize{whole_pixels(numbers[2]), whole_pixels(numbers[3])};
}

}  // namespace

std::optional<PictureSize> svg_declared_size(ImageBytes bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view tag = root_tag(text);
    const std::optional<double> width = pixel_length(attribute(tag, "width"));
    const std::optional<double> height = pixel_length(attribute(tag, "height"));
    if (width && height) return PictureSize{whole_pixels(*width), whole_pixels(*height)};
    return view_box_size(attribute(tag, "viewBox"));
}

// SDL_image 2.6 leaks nanosvg's image record when an SVG parses to no size (no width, height or
// shapes); the leak checker is told to look away from that call only.
SurfacePtr decode_svg(ImageBytes bytes, PictureSize, PictureSize target) {
    const RwPtr rw = read_stream(bytes);
    if (!rw) return nullptr;
#if defined(MB_LEAK_CHECKED)
    const __lsan::ScopedDisabler upstream_leak;
#endif
    return SurfacePtr(sdl_image_symbols()->LoadSizedSVG_RW(rw.get(), static_cast<int>(target.width),
                                                           static_cast<int>(target.height)));
}

}  // namespace mb
