#pragma once
// Pack and gallery pictures as textures, each decoded no larger than where it is shown and
// through the game's picture cache, so that a file is decoded once while it stays unchanged.

#include <string>

#include "platform/base/texture.hpp"
#include "platform/io/files.hpp"
#include "platform/io/picture_cache.hpp"

namespace marbleton {

// Level backdrops, the reveal and the preview fill at most a screen.
inline constexpr int kFullPictureSide = 2048;

// A prefixed path (res://, user://) is read from its root; any other path as it stands. Null
// when the file is missing, unreadable or declares a picture too large to decode.
mb::TexturePtr load_picture_texture(mb::PictureCache& cache, const mb::FileRoots& files,
                                    const std::string& path, int max_side);

// The same without waiting: a ticket the cache fills, at once or on a later poll.
mb::PictureTicketPtr request_picture_texture(mb::PictureCache& cache, const mb::FileRoots& files,
                                             const std::string& path, int max_side);

// The side in pixels that a picture shown in a box of this many UI units needs.
int picture_side_for(float box_units, float ui_scale);

}  // namespace marbleton
