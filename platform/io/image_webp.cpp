// WebP through libwebp: the size from the header, and decoding scaled by libwebp itself straight
// into the target surface.

#include "platform/io/image_codecs.hpp"
#include "platform/io/picture_library_symbols.hpp"

namespace mb {

// Without libwebp no WebP decodes, as for a file that does not.
std::optional<PictureSize> webp_declared_size(ImageBytes bytes) {
    const WebpSymbols* webp = webp_symbols();
    WebPBitstreamFeatures features;
    if (webp == nullptr || webp->GetFeaturesInternal(bytes.data(), bytes.size(), &features,
                                                     WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK) {
        return std::nullopt;
    }
    // Animations are not pictures the game can show; libwebp would refuse them anyway.
    if (features.has_animation || features.width <= 0 || features.height <= 0) return std::nullopt;
    return PictureSize{features.width, features.height};
}

SurfacePtr decode_webp(ImageBytes bytes, PictureSize declared, PictureSize target) {
    const WebpSymbols* webp = webp_symbols();
    WebPDecoderConfig config;
    if (webp == nullptr || !webp->InitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION)) {
        return nullptr;
    }
    const auto width = static_cast<int>(target.width);
    const auto height = static_cast<int>(target.height);
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    if (target != declared) {
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = static_cast<std::uint8_t*>(surface->pixels);
    config.output.u.RGBA.stride = surface->pitch;
    config.output.u.RGBA.size = static_cast<std::size_t>(surface->pitch) * height;
    const VP8StatusCode status = webp->Decode(bytes.data(), bytes.size(), &config);
    webp->FreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return nullptr;
    return surface;
}

}  // namespace mb
