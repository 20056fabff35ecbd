// Picture decoding: sniff the format from the bytes, judge the declared size, decode at the size
// that will be kept and convert to RGBA8.

#include "platform/io/image_decode.hpp"

#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/io/files.hpp"
#include "platform/io/image_codecs.hpp"
#include "platform/io/image_scale.hpp"
#include "platform/io/picture_library_symbols.hpp"

namespace mb {

namespace {

struct Format {
    int (*SdlImageSymbols::*is)(SDL_RWops*);
    std::optional<PictureSize> (*declared_size)(ImageBytes);
    SurfacePtr (*decode)(ImageBytes, PictureSize declared, PictureSize target);
    // A vector picture costs what its target costs, whatever size it declares.
    bool vector = false;
    // Decoded only at its own size, whatever the target (SDL_image's readers).
    bool whole = false;
};

// Only the formats the engine promises; the other decoders of SDL_image never see our bytes.
constexpr Format kFormats[] = {
    {&SdlImageSymbols::isPNG, png_declared_size, decode_png, false, true},
    {&SdlImageSymbols::isJPG, jpeg_declared_size, decode_jpeg},
    {&SdlImageSymbols::isWEBP, webp_declared_size, decode_webp},
    {&SdlImageSymbols::isBMP, bmp_declared_size, decode_bmp, false, true},
    {&SdlImageSymbols::isSVG, svg_declared_size, decode_svg, true},
};

// Nothing without SDL_image: no picture shows, as for a file that does not decode.
const Format* sniffed(ImageBytes bytes) {
    const SdlImageSymbols* image = sdl_image_symbols();
    const RwPtr rw = read_stream(bytes);
    if (image == nullptr || !rw) return nullptr;
    for (const Format& format : kFormats) {
        if ((image->*format.is)(rw.get())) return &format;  // each test rewinds the stream
    }
    return nullptr;
}

// An SVG whose size is not in pixels is drawn as large as it may be.
PictureSize unknown_vector_size(int max_side) {
    const auto cap_side = static_cast<std::int64_t>(std::sqrt(kMaxPicturePixels));
    const std::int64_t side = max_side > 0 ? max_side : cap_side;
    return {side, side};
}

struct Judged {
    const Format* format = nullptr;
    PictureSize declared;
};

// The format and declared size of bytes that may be decoded; nothing for the rest.
std::optional<Judged> judged(ImageBytes bytes, int max_side) {
    const Format* format = sniffed(bytes);
    if (format == nullptr || (format->vector && bytes.size() > kMaxSvgBytes)) return std::nullopt;
    std::optional<PictureSize> declared = format->declared_size(bytes);
    if (!declared && format->vector) declared = unknown_vector_size(max_side);
    if (!declared || declared->width <= 0 || declared->height <= 0) return std::nullopt;
    if (!format->vector && declared->pixels() > kMaxPicturePixels) return std::nullopt;
    return Judged{format, *declared};
}

}  // namespace

RwPtr read_stream(ImageBytes bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return RwPtr(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
}

SurfacePtr decode_with_sdl(SDL_Surface* (*load)(SDL_RWops*), ImageBytes bytes) {
    const RwPtr rw = read_stream(bytes);
    return rw ? SurfacePtr(load(rw.get())) : nullptr;
}

Image decode_image(std::span<const std::uint8_t> bytes, int max_side) {
    const std::optional<Judged> picture = judged(bytes, max_side);
    if (!picture) return {};
    SurfacePtr surface =
        picture->format->decode(bytes, picture->declared, fitted(picture->declared, max_side));
    // A decoder that read another size than the header gave is not trusted with it either.
    if (!surface || surface->w <= 0 || surface->h <= 0 ||
        PictureSize{surface->w, surface->h}.pixels() > kMaxPicturePixels) {
        return {};
    }
    return image_from_surface(std::move(surface), max_side);
}

std::size_t decode_working_bytes(std::span<const std::uint8_t> bytes, int max_side) {
    const std::optional<Judged> picture = judged(bytes, max_side);
    if (!picture) return 0;
    const PictureSize decoded =
        picture->format->whole ? picture->declared : fitted(picture->declared, max_side);
    return static_cast<std::size_t>(decoded.pixels()) * 4;
}

Image decode_image_file(const std::filesystem::path& path, int max_side) {
    const std::optional<std::vector<std::uint8_t>> bytes = read_file_bytes(path);
    return bytes ? decode_image(*bytes, max_side) : Image{};
}

TexturePtr make_texture(Image image, std::vector<Image> smaller_levels) {
    if (image.empty()) return nullptr;
    return std::make_shared<Texture>(std::move(image), std::move(smaller_levels));
}

TexturePtr load_texture_file(const std::filesystem::path& path, int max_side) {
    return make_texture(decode_image_file(path, max_side));
}

}  // namespace mb
