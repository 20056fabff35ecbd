// JPEG through TurboJPEG: the size from the header, and decoding scaled by the smallest of its
// factors that still covers the target, so a large photo never lands whole in memory.

#include <memory>

#include "platform/io/image_codecs.hpp"
#include "platform/io/picture_library_symbols.hpp"

namespace mb {

namespace {

struct TurboJpegDestroy {
    const TurboJpegSymbols* tj = nullptr;
    void operator()(void* handle) const { tj->Destroy(handle); }
};
using TurboJpeg = std::unique_ptr<void, TurboJpegDestroy>;

// Null without TurboJPEG: no JPEG decodes, as for a file that does not.
TurboJpeg decompressor(const TurboJpegSymbols* tj) {
    return tj != nullptr ? TurboJpeg(tj->InitDecompress(), TurboJpegDestroy{tj}) : TurboJpeg();
}

struct JpegHeader {
    PictureSize size;
    int colorspace = TJCS_RGB;
};

std::optional<JpegHeader> read_header(const TurboJpegSymbols& tj, tjhandle handle,
                                      ImageBytes bytes) {
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (handle == nullptr || bytes.empty() ||
        tj.DecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                             &colorspace) != 0 ||
        width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return JpegHeader{{width, height}, colorspace};
}

// Factors come largest first; the last one that still covers the target is the cheapest.
tjscalingfactor covering_factor(const TurboJpegSymbols& tj, PictureSize declared,
                                PictureSize target) {
    tjscalingfactor best{1, 1};
    int count = 0;
    const tjscalingfactor* factors = tj.GetScalingFactors(&count);
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;
        if (TJSCALED(declared.width, f) >= target.width &&
            TJSCALED(declared.height, f) >= target.height &&
            f.num * best.denom < best.num * f.denom) {
            best = f;
        }
    }
    return best;
}

}  // namespace

std::optional<PictureSize> jpeg_declared_size(ImageBytes bytes) {
    const TurboJpegSymbols* tj = turbojpeg_symbols();
    const TurboJpeg handle = decompressor(tj);
    if (!handle) return std::nullopt;
    const std::optional<JpegHeader> header = read_header(*tj, handle.get(), bytes);
    if (!header) return std::nullopt;
    return header->size;
}

SurfacePtr decode_jpeg(ImageBytes bytes, PictureSize declared, PictureSize target) {
    const TurboJpegSymbols* tj = turbojpeg_symbols();
    const TurboJpeg handle = decompressor(tj);
    if (!handle) return nullptr;
    const std::optional<JpegHeader> header = read_header(*tj, handle.get(), bytes);
    if (!header || header->size != declared) return nullptr;
    // TurboJPEG will not turn CMYK into RGB; SDL_image shows it its own way, whole, within the cap.
    if (header->colorspace == TJCS_CMYK || header->colorspace == TJCS_YCCK) {
        return decode_with_sdl(sdl_image_symbols()->LoadJPG_RW, bytes);
    }
    const tjscalingfactor factor = covering_factor(*tj, declared, target);
    const auto width = static_cast<int>(TJSCALED(declared.width, factor));
    const auto height = static_cast<int>(TJSCALED(declared.height, factor));
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    // A progressive file may not ask for an endless number of scans. Data that breaks off keeps
    // what was decoded, as a warning, like a photo cut short in a browser.
    const int result = tj->Decompress2(handle.get(), bytes.data(), bytes.size(),
                                       static_cast<unsigned char*>(surface->pixels), width,
                                       surface->pitch, height, TJPF_RGBA, TJFLAG_LIMITSCANS);
    if (result != 0 && tj->GetErrorCode(handle.get()) != TJERR_WARNING) return nullptr;
    return surface;
}

}  // namespace mb
