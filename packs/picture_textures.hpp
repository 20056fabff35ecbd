#pragma once
// Pack and gallery pictures as textures, each decoded no larger than where it is shown.

#include <string>

#include "platform/base/texture.hpp"
#include "platform/io/files.hpp"

namespace marbleton {

// Level backgrounds, the reveal and the preview fill at most a screen.
inline constexpr int kFullPictureSide = 2048;
// A gallery thumbnail is 112 x 96 units; twice that stays sharp on a dense screen.
inline constexpr int kThumbnailPictureSide = 256;

// A prefixed path (res://, user://) is read from its root; any other path as it stands. Null
// when the file is missing, unreadable or declares a picture too large to decode.
mb::TexturePtr load_picture_texture(const mb::FileRoots& files, const std::string& path,
                                    int max_side);

}  // namespace marbleton
