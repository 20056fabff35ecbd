#pragma once
// SDL_image, TurboJPEG and libwebp, loaded with dlopen when the first picture is decoded or
// written rather than linked: no picture is decoded before the first frame, and SDL_image
// brings libtiff, libjpeg and the other libraries of its formats with it. The headers still
// give the types; each entry point is a pointer of the declared function's type, named without
// the library's prefix ("IMG_", "tj", "WebP"). In the browser the tables hold the linked
// functions.

#include <SDL_image.h>
#include <turbojpeg.h>
#include <webp/decode.h>

namespace mb {

#define MB_SDL_IMAGE_ENTRY_POINTS(X) \
    X(Init)                          \
    X(isBMP)                         \
    X(isJPG)                         \
    X(isPNG)                         \
    X(isSVG)                         \
    X(isWEBP)                        \
    X(LoadBMP_RW)                    \
    X(LoadJPG_RW)                    \
    X(LoadPNG_RW)                    \
    X(LoadSizedSVG_RW)               \
    X(SavePNG)

#define MB_TURBOJPEG_ENTRY_POINTS(X) \
    X(Decompress2)                   \
    X(DecompressHeader3)             \
    X(Destroy)                       \
    X(GetErrorCode)                  \
    X(GetScalingFactors)             \
    X(InitDecompress)

// WebPGetFeatures and WebPInitDecoderConfig are inline in the header, over these.
#define MB_WEBP_ENTRY_POINTS(X) \
    X(Decode)                   \
    X(FreeDecBuffer)            \
    X(GetFeaturesInternal)      \
    X(InitDecoderConfigInternal)

#define MB_PICTURE_LIBRARY_MEMBER(prefix, name) decltype(&::prefix##name) name = nullptr;
#define MB_SDL_IMAGE_MEMBER(name) MB_PICTURE_LIBRARY_MEMBER(IMG_, name)
#define MB_TURBOJPEG_MEMBER(name) MB_PICTURE_LIBRARY_MEMBER(tj, name)
#define MB_WEBP_MEMBER(name) MB_PICTURE_LIBRARY_MEMBER(WebP, name)

struct SdlImageSymbols {
    MB_SDL_IMAGE_ENTRY_POINTS(MB_SDL_IMAGE_MEMBER)
};
struct TurboJpegSymbols {
    MB_TURBOJPEG_ENTRY_POINTS(MB_TURBOJPEG_MEMBER)
};
struct WebpSymbols {
    MB_WEBP_ENTRY_POINTS(MB_WEBP_MEMBER)
};

#undef MB_WEBP_MEMBER
#undef MB_TURBOJPEG_MEMBER
#undef MB_SDL_IMAGE_MEMBER
#undef MB_PICTURE_LIBRARY_MEMBER

// Each loads its library on the first call (from any thread; later calls wait for the first)
// and keeps it for the life of the process; none when the library or one of its entry points
// is missing. SDL_image has its formats set up there too, before any two decoders could race
// to it.
const SdlImageSymbols* sdl_image_symbols();
const TurboJpegSymbols* turbojpeg_symbols();
const WebpSymbols* webp_symbols();

}  // namespace mb
