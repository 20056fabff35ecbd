// The picture cache: one stat per load, a decode only for a file not seen as it is now.

#include "platform/io/picture_cache.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "platform/io/image_decode.hpp"
#include "platform/io/image_scale.hpp"

namespace mb {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::size_t pixel_bytes(const Texture& texture) {
    return texture.image().rgba.size();
}

}  // namespace

PictureCache::PictureCache(std::size_t budget_bytes) : budget_bytes_(budget_bytes) {}

bool PictureCache::read_stamp(const std::filesystem::path& file, FileStamp& stamp) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp = {static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
             nanoseconds(info.st_ctim), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

TexturePtr PictureCache::load(const std::filesystem::path& file, int max_side) {
    max_side = std::max(max_side, 0);
    FileStamp stamp;
    if (!read_stamp(file, stamp)) return nullptr;
    Entry& entry = entries_[Key{file.string(), max_side}];
    entry.last_use = ++uses_;
    if (entry.stamp == stamp) {
        if (TexturePtr texture = reuse(entry)) return texture;
    }
    // The stamp is read before the bytes: a file changing while it is read is read again on
    // the next load rather than kept under its new stamp with old content.
    release(entry);
    entry.stamp = stamp;
    TexturePtr texture = from_larger(file.string(), stamp, max_side);
    if (!texture) {
        ++stats_.decodes;
        texture = load_texture_file(file, max_side);
    }
    entry.shown = texture;
    if (texture) hold(entry, texture);
    trim(entry);
    return texture;
}

// A copy decoded with no limit or a larger one, of the file as it is now, still alive. When it
// fits the side already it is the very picture a decode would give, and is shared.
TexturePtr PictureCache::from_larger(const std::string& path, const FileStamp& stamp,
                                     int max_side) {
    if (max_side <= 0) return nullptr;
    for (auto it = entries_.lower_bound(Key{path, 0});
         it != entries_.end() && it->first.first == path; ++it) {
        const int side = it->first.second;
        if ((side != 0 && side <= max_side) || !(it->second.stamp == stamp)) continue;
        const TexturePtr larger = it->second.shown.lock();
        if (!larger) continue;
        ++stats_.scaled;
        if (std::max(larger->width(), larger->height()) <= max_side) return larger;
        return make_texture(scaled_image(larger->image(), max_side));
    }
    return nullptr;
}

TexturePtr PictureCache::reuse(Entry& entry) {
    TexturePtr texture = entry.shown.lock();
    if (!texture) return nullptr;
    ++stats_.hits;
    if (!entry.held) {
        hold(entry, texture);
        trim(entry);
    }
    return texture;
}

void PictureCache::hold(Entry& entry, TexturePtr texture) {
    stats_.held_bytes += pixel_bytes(*texture);
    ++stats_.held_pictures;
    entry.held = std::move(texture);
}

void PictureCache::release(Entry& entry) {
    if (!entry.held) return;
    stats_.held_bytes -= pixel_bytes(*entry.held);
    --stats_.held_pictures;
    entry.held.reset();
}

// Lets go of the least recently used pictures until the budget holds (the one just loaded
// stays, even alone over budget), and forgets entries nothing shows any more.
void PictureCache::trim(const Entry& keep) {
    while (stats_.held_bytes > budget_bytes_) {
        Entry* oldest = nullptr;
        for (auto& [key, entry] : entries_) {
            if (entry.held && &entry != &keep && (!oldest || entry.last_use < oldest->last_use)) {
                oldest = &entry;
            }
        }
        if (!oldest) break;
        release(*oldest);
    }
    std::erase_if(entries_, [&keep](const auto& item) {
        return &item.second != &keep && !item.second.held && item.second.shown.expired();
    });
}

}  // namespace mb
