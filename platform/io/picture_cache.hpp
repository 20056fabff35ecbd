#pragma once
// Pictures kept as textures, so that one shown in several places (a level's backdrop, its
// reveal, the preview, a later visit) is read and decoded once while its file stays as it is.
// An entry is keyed by the file's path and the side it was decoded for, and remembers the
// file's size, modification and change times and inode: a file that differs in any of them is
// read again, so what a load gives is always what decoding the file afresh would give.
//
// A smaller copy of a picture already decoded larger (a thumbnail of the level's picture) is
// scaled down from it, the way decoding scales, instead of reading the file again.
//
// The cache itself keeps at most its budget of decoded pixels, least recently used out. A
// texture it has let go of is still found while something else holds it (a backdrop, a row on
// screen), so a picture is never decoded twice just because the cache was full. The textures
// carry their GPU copies (Texture::gpu), which are reused with them.
//
// A picture can also be asked for without waiting (request): what the cache has is given at
// once, anything else is decoded by its workers and handed over by poll(), on the caller's
// thread, on a later frame. Requests for the same picture share one decode; a decode whose
// tickets are all gone is skipped, or its result dropped, so nothing is kept for a screen that
// has closed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/texture.hpp"
#include "platform/io/picture_decoders.hpp"

namespace mb {

// What the cache did since it was made: decodes are files read and decoded (failed ones too).
struct PictureCacheStats {
    std::uint64_t decodes = 0;
    std::uint64_t hits = 0;
    std::uint64_t scaled = 0;    // smaller copies made from a larger one of the same file
    std::size_t held_bytes = 0;  // pixels the cache itself keeps alive
    std::size_t held_pictures = 0;
};

// A picture on its way. Ready once the cache has it; its texture is null when the file was
// missing or did not decode. Whoever still wants the picture keeps the ticket.
class PictureTicket {
  public:
    bool ready() const { return ready_; }
    const TexturePtr& texture() const { return texture_; }

  private:
    friend class PictureCache;
    void fill(TexturePtr texture);
    bool ready_ = false;
    TexturePtr texture_;
    std::shared_ptr<const void> interest_;  // shared by the tickets of one decode
};
using PictureTicketPtr = std::shared_ptr<PictureTicket>;

class PictureCache {
  public:
    // Three screen-filling pictures of 2048 x 2048, or hundreds of thumbnails.
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{48} << 20;
    // Decodes at once: enough to fill a screen of thumbnails quickly while the frame keeps a
    // core, and no more full-size pictures in memory at a time.
    static constexpr int kDefaultDecodeThreads = 2;

    explicit PictureCache(std::size_t budget_bytes = kDefaultBudgetBytes,
                          int decode_threads = kDefaultDecodeThreads);

    // The picture in the file, no side over max_side (0: its own size); null when the file is
    // missing or does not decode.
    TexturePtr load(const std::filesystem::path& file, int max_side);
    // The same picture without waiting: the ticket is ready at once when no decode is needed,
    // else a worker decodes it and poll() fills the ticket.
    PictureTicketPtr request(const std::filesystem::path& file, int max_side);
    // Takes over the pictures the workers finished and fills their tickets.
    void poll();
    // Decodes asked for and not yet taken over by poll().
    std::size_t decodes_under_way() const { return pending_.size(); }

    const PictureCacheStats& stats() const { return stats_; }

  private:
    struct FileStamp {
        std::int64_t size = 0;
        std::int64_t modified_ns = 0;
        std::int64_t changed_ns = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        FileStamp stamp;
        std::weak_ptr<Texture> shown;  // while anyone holds the texture
        TexturePtr held;               // while the cache keeps it
        std::uint64_t last_use = 0;
    };
    using Key = std::pair<std::string, int>;
    struct Pending {
        Key key;
        FileStamp stamp;
        std::weak_ptr<const void> interest;
        std::vector<std::weak_ptr<PictureTicket>> tickets;
    };

    static bool read_stamp(const std::filesystem::path& file, FileStamp& stamp);
    TexturePtr cached(const Key& key, const FileStamp& stamp);
    TexturePtr keep(const Key& key, const FileStamp& stamp, TexturePtr texture);
    void finish(Pending pending, Image image, std::vector<Image> smaller_levels);
    TexturePtr reuse(Entry& entry);
    TexturePtr from_larger(const std::string& path, const FileStamp& stamp, int max_side);
    void hold(Entry& entry, TexturePtr texture);
    void release(Entry& entry);
    void trim(const Entry& keep);

    std::size_t budget_bytes_;
    std::map<Key, Entry> entries_;
    std::uint64_t uses_ = 0;
    PictureCacheStats stats_;
    std::map<std::uint64_t, Pending> pending_;  // by job id
    std::uint64_t jobs_ = 0;
    PictureDecoders decoders_;  // last: its workers stop before the rest goes
};

}  // namespace mb
