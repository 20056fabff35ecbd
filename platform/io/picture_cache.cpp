// The picture cache: one stat per load, a decode only for a file not seen as it is now.

#include "platform/io/picture_cache.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/io/image_decode.hpp"
#include "platform/io/image_scale.hpp"

namespace mb {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::size_t pixel_bytes(const Texture& texture) {
    std::size_t bytes = texture.image().rgba.size();
    for (const Image& level : texture.smaller_levels()) bytes += level.rgba.size();
    return bytes;
}

}  // namespace

PictureCache::PictureCache(std::size_t budget_bytes, int decode_threads)
    : budget_bytes_(budget_bytes), decoders_(decode_threads) {}

void PictureTicket::fill(TexturePtr texture) {
    texture_ = std::move(texture);
    ready_ = true;
    interest_.reset();
}

bool PictureCache::read_stamp(const std::filesystem::path& file, FileStamp& stamp) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp = {static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
             nanoseconds(info.st_ctim), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

// The stamp is always read before the bytes: a file changing while it is read is read again on
// the next load rather than kept under its new stamp with old content.
TexturePtr PictureCache::load(const std::filesystem::path& file, int max_side) {
    FileStamp stamp;
    if (!read_stamp(file, stamp)) return nullptr;
    const Key key{file.string(), std::max(max_side, 0)};
    if (TexturePtr texture = cached(key, stamp)) return texture;
    ++stats_.decodes;
    Image image = decode_image_file(file, key.second);
    std::vector<Image> levels = mip_chain(image);
    return keep(key, stamp, make_texture(std::move(image), std::move(levels)));
}

PictureTicketPtr PictureCache::request(const std::filesystem::path& file, int max_side) {
    auto ticket = std::make_shared<PictureTicket>();
    FileStamp stamp;
    if (!read_stamp(file, stamp)) {
        ticket->fill(nullptr);
        return ticket;
    }
    const Key key{file.string(), std::max(max_side, 0)};
    if (TexturePtr texture = cached(key, stamp)) {
        ticket->fill(std::move(texture));
        return ticket;
    }
    for (auto& [id, pending] : pending_) {
        if (pending.key != key || !(pending.stamp == stamp)) continue;
        if (auto interest = pending.interest.lock()) {
            ticket->interest_ = std::move(interest);
            pending.tickets.push_back(ticket);
            return ticket;
        }
    }
    auto interest = std::make_shared<const int>(0);
    ticket->interest_ = interest;
    const std::uint64_t id = ++jobs_;
    pending_[id] = Pending{key, stamp, interest, {ticket}};
    decoders_.submit({id, file, key.second, interest});
    return ticket;
}

void PictureCache::poll() {
    for (PictureDecoders::Result& result : decoders_.take_finished()) {
        const auto it = pending_.find(result.id);
        if (it == pending_.end()) continue;
        Pending pending = std::move(it->second);
        pending_.erase(it);
        if (!result.decoded) continue;  // skipped: nobody wanted it
        ++stats_.decodes;
        finish(std::move(pending), std::move(result.image), std::move(result.smaller_levels));
    }
}

// A result only the cache would hold is dropped: the screen that asked has gone. A load of
// the same file as it is now that came first (the preview) is shared instead.
void PictureCache::finish(Pending pending, Image image, std::vector<Image> smaller_levels) {
    std::vector<PictureTicketPtr> tickets;
    for (const auto& ticket : pending.tickets) {
        if (auto live = ticket.lock()) tickets.push_back(std::move(live));
    }
    if (tickets.empty()) return;
    TexturePtr texture = cached(pending.key, pending.stamp);
    if (!texture) {
        texture = keep(pending.key, pending.stamp,
                       make_texture(std::move(image), std::move(smaller_levels)));
    }
    for (const PictureTicketPtr& ticket : tickets) ticket->fill(texture);
}

// What the cache can give without decoding: the very picture, or a smaller copy of a larger one.
TexturePtr PictureCache::cached(const Key& key, const FileStamp& stamp) {
    const auto it = entries_.find(key);
    if (it != entries_.end() && it->second.stamp == stamp) {
        it->second.last_use = ++uses_;
        if (TexturePtr texture = reuse(it->second)) return texture;
    }
    TexturePtr larger = from_larger(key.first, stamp, key.second);
    return larger ? keep(key, stamp, std::move(larger)) : nullptr;
}

TexturePtr PictureCache::keep(const Key& key, const FileStamp& stamp, TexturePtr texture) {
    Entry& entry = entries_[key];
    entry.last_use = ++uses_;
    release(entry);
    entry.stamp = stamp;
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
