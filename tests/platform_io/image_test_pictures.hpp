#pragma once
// Pictures for the decoder's tests, made here with the codecs' own encoders, and hostile ones
// made from them by rewriting the size fields of their headers.

#include <SDL.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/image.hpp"
#include "platform/io/sdl_surface.hpp"

namespace mb::test {

using Bytes = std::vector<std::uint8_t>;

// Left half red, right half blue: scaled copies must keep the split in the middle.
inline Image halves_picture(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const bool left = x < width / 2;
            p[0] = left ? 220 : 20;
            p[1] = 30;
            p[2] = left ? 20 : 220;
            p[3] = 255;
        }
    }
    return image;
}

inline Image solid_picture(int width, int height) {
    Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 220;
        image.rgba[i + 1] = 30;
        image.rgba[i + 2] = 20;
        image.rgba[i + 3] = 255;
    }
    return image;
}

inline Bytes jpeg_of(const Image& image, int pixel_format = TJPF_RGBA) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    Bytes bytes;
    // Both RGBA and CMYK take four bytes a pixel.
    if (tjCompress2(handle, image.rgba.data(), image.width, image.width * 4, image.height,
                    pixel_format, &out, &size, TJSAMP_420, 90, 0) == 0) {
        bytes.assign(out, out + size);
    }
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

inline Bytes webp_of(const Image& image, bool lossless) {
    std::uint8_t* out = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(image.rgba.data(), image.width,
                                                               image.height, image.width * 4, &out)
                                      : WebPEncodeRGBA(image.rgba.data(), image.width, image.height,
                                                       image.width * 4, 80.0f, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// SDL writes the BMP (BITMAPINFOHEADER, 32 bits a pixel) into a growing memory buffer.
inline Bytes bmp_of(const Image& image) {
    const SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32));
    Bytes bytes(static_cast<std::size_t>(image.width) * image.height * 4 + 1024);
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_SaveBMP_RW(surface.get(), rw, 0);
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    return bytes;
}

inline void put_be16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

inline void put_be32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    put_be16(bytes, at, value >> 16);
    put_be16(bytes, at + 2, value & 0xffff);
}

inline void put_le32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// IHDR sits right after the signature; its CRC covers the chunk type and data.
inline Bytes with_png_size(Bytes png, std::uint32_t width, std::uint32_t height) {
    put_be32(png, 16, width);
    put_be32(png, 20, height);
    put_be32(png, 29, SDL_crc32(0, png.data() + 12, 17));
    return png;
}

inline Bytes with_bmp_size(Bytes bmp, std::int32_t width, std::int32_t height) {
    put_le32(bmp, 18, static_cast<std::uint32_t>(width));
    put_le32(bmp, 22, static_cast<std::uint32_t>(height));
    return bmp;
}

// Walks the marker segments to the start of frame, whose height and width follow its precision.
inline Bytes with_jpeg_size(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    std::size_t at = 2;
    while (at + 9 < jpeg.size() && jpeg[at] == 0xff) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2) {
            put_be16(jpeg, at + 5, height);
            put_be16(jpeg, at + 7, width);
            break;
        }
        at += 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return jpeg;
}

// A simple lossless file: "VP8L" at 12, its signature byte at 20, then 14 bits each of width - 1
// and height - 1.
inline Bytes with_webp_lossless_size(Bytes webp, std::uint32_t width, std::uint32_t height) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, webp.data() + 21, 4);
    bits = (SDL_SwapLE32(bits) & 0xf0000000u) | (width - 1) | (height - 1) << 14;
    put_le32(webp, 21, bits);
    return webp;
}

// A simple lossy file: "VP8 " at 12, then the frame tag and start code, then 14-bit sides.
inline Bytes with_webp_lossy_size(Bytes webp, std::uint16_t width, std::uint16_t height) {
    webp[26] = static_cast<std::uint8_t>(width);
    webp[27] = static_cast<std::uint8_t>(width >> 8);
    webp[28] = static_cast<std::uint8_t>(height);
    webp[29] = static_cast<std::uint8_t>(height >> 8);
    return webp;
}

// A solid picture's lossless code needs no bits a pixel, so these few bytes decode as a whole
// picture of any size: a real bomb, not just a header.
inline Bytes solid_webp_of_size(std::uint32_t width, std::uint32_t height) {
    return with_webp_lossless_size(webp_of(solid_picture(16, 8), true), width, height);
}

// A run-length coded BMP of one palette colour whose data ends at once: SDL fills every row with
// that colour, so these 60 bytes too decode as a whole picture of any size.
inline Bytes rle_bmp_of_size(std::int32_t width, std::int32_t height) {
    constexpr std::uint32_t kHeaders = 14 + 40;
    constexpr std::uint32_t kRle8 = 1;
    Bytes bmp(kHeaders + 4 + 2, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put_le32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    put_le32(bmp, 10, kHeaders + 4);  // the pixels follow the one-colour palette
    put_le32(bmp, 14, 40);
    put_le32(bmp, 18, static_cast<std::uint32_t>(width));
    put_le32(bmp, 22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;  // planes
    bmp[28] = 8;  // bits a pixel
    put_le32(bmp, 30, kRle8);
    put_le32(bmp, 46, 1);  // colours used
    bmp[kHeaders] = 20;    // blue, green, red
    bmp[kHeaders + 1] = 30;
    bmp[kHeaders + 2] = 220;
    bmp[kHeaders + 5] = 1;  // 0, 1: end of bitmap
    return bmp;
}

inline Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace mb::test
