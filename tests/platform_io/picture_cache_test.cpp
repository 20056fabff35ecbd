// The picture cache over real files: one decode while a file is unchanged, a fresh decode (and
// the new picture) once its size or modification time differ, and the byte budget; pictures
// asked for without waiting, decoded by the cache's workers and handed over by poll().

#include "platform/io/picture_cache.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/io/files.hpp"
#include "platform/io/image_decode.hpp"
#include "tests/platform_io/image_test_pictures.hpp"
#include "tests/platform_io/io_temp_folder.hpp"

namespace mb {
namespace {

using test::bmp_of;
using test::TempFolder;

// One colour all over; a BMP's file size depends on its sides alone.
Image filled(int width, int height, std::uint8_t red) {
    Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = red;
        image.rgba[i + 3] = 255;
    }
    return image;
}

void write_bmp(const std::filesystem::path& file, const Image& image) {
    ASSERT_TRUE(write_file(file, bmp_of(image)));
}

std::uint8_t red_of(const TexturePtr& texture) {
    return texture ? texture->image().pixel(0, 0)[0] : 0;
}

TEST(PictureCache, DecodesAFileOncePerSideWhileItIsUnchanged) {
    const TempFolder temp;
    write_bmp(temp / "sky.bmp", filled(64, 32, 200));
    PictureCache cache;
    const TexturePtr first = cache.load(temp / "sky.bmp", 16);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 16);
    EXPECT_EQ(cache.load(temp / "sky.bmp", 16), first);
    EXPECT_EQ(cache.stats().decodes, 1u);
    EXPECT_EQ(cache.stats().hits, 1u);

    // A larger side is another picture, decoded at that side.
    const TexturePtr full = cache.load(temp / "sky.bmp", 0);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 64);
    EXPECT_EQ(cache.load(temp / "sky.bmp", 0), full);
    EXPECT_EQ(cache.stats().decodes, 2u);
    EXPECT_EQ(cache.stats().held_pictures, 2u);
    // Each with its mipmaps: 64 x 32 down to 1 x 1, 16 x 8 down to 1 x 1.
    EXPECT_EQ(cache.stats().held_bytes, (2731u + 171) * 4);
}

// A smaller copy of a picture decoded larger is scaled from it, to the very pixels a decode at
// that side gives; one that the larger copy already fits is that copy.
TEST(PictureCache, ScalesSmallerCopiesFromOneDecodedLarger) {
    const TempFolder temp;
    write_bmp(temp / "halves.bmp", test::halves_picture(640, 320));
    PictureCache cache;
    const TexturePtr full = cache.load(temp / "halves.bmp", 0);
    ASSERT_TRUE(full);
    for (const int side : {100, 37}) {
        SCOPED_TRACE(side);
        const TexturePtr small = cache.load(temp / "halves.bmp", side);
        ASSERT_TRUE(small);
        const Image decoded = decode_image_file(temp / "halves.bmp", side);
        EXPECT_EQ(small->width(), decoded.width);
        EXPECT_EQ(small->height(), decoded.height);
        EXPECT_EQ(small->image().rgba, decoded.rgba);
    }
    EXPECT_EQ(cache.load(temp / "halves.bmp", 1000), full);
    EXPECT_EQ(cache.stats().decodes, 1u);
    EXPECT_EQ(cache.stats().scaled, 3u);
}

struct Change {
    const char* what;
    std::function<void(const std::filesystem::path&)> apply;
    int width;  // of the picture the file then holds
};

TEST(PictureCache, AChangedFileIsDecodedAgainAndShowsItsNewPicture) {
    const Change changes[] = {
        {"new size", [](const auto& file) { write_bmp(file, filled(48, 32, 90)); }, 48},
        // Same sides, so the same byte count: only the time tells the files apart.
        {"new modification time",
         [](const auto& file) {
             const auto before = std::filesystem::last_write_time(file);
             write_bmp(file, filled(64, 32, 90));
             std::filesystem::last_write_time(file, before + std::chrono::seconds(3));
         },
         64},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const TempFolder temp;
        const std::filesystem::path file = temp / "sky.bmp";
        write_bmp(file, filled(64, 32, 200));
        PictureCache cache;
        const TexturePtr old = cache.load(file, 0);
        EXPECT_EQ(red_of(old), 200);
        change.apply(file);
        const TexturePtr now = cache.load(file, 0);
        ASSERT_TRUE(now);
        EXPECT_NE(now, old);
        EXPECT_EQ(now->width(), change.width);
        EXPECT_EQ(red_of(now), 90);
        EXPECT_EQ(cache.load(file, 0), now);
        EXPECT_EQ(cache.stats().decodes, 2u);
        EXPECT_EQ(cache.stats().held_pictures, 1u);
    }
}

TEST(PictureCache, MissingAndBrokenFilesGiveNothingAndAreNotKept) {
    const TempFolder temp;
    ASSERT_TRUE(write_file(temp / "broken.png", std::string_view("not a picture")));
    PictureCache cache;
    EXPECT_EQ(cache.load(temp / "missing.png", 0), nullptr);
    EXPECT_EQ(cache.load(temp.path(), 0), nullptr);  // a folder
    EXPECT_EQ(cache.stats().decodes, 0u);
    EXPECT_EQ(cache.load(temp / "broken.png", 0), nullptr);
    EXPECT_EQ(cache.stats().decodes, 1u);
    EXPECT_EQ(cache.stats().held_pictures, 0u);

    // A file that appears later is found then.
    write_bmp(temp / "missing.png", filled(8, 8, 50));
    EXPECT_EQ(red_of(cache.load(temp / "missing.png", 0)), 50);
}

TEST(PictureCache, KeepsItsBudgetAndStillFindsPicturesInUse) {
    const TempFolder temp;
    const std::size_t picture_bytes = (32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1) * 4;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) write_bmp(temp / name, filled(32, 32, 1));
    PictureCache cache(2 * picture_bytes);
    TexturePtr shown = cache.load(temp / "a.bmp", 0);
    cache.load(temp / "b.bmp", 0);
    cache.load(temp / "c.bmp", 0);  // a, the least recently used, is let go
    EXPECT_EQ(cache.stats().held_bytes, 2 * picture_bytes);
    EXPECT_EQ(cache.stats().decodes, 3u);

    // Still on screen, so still found; it comes back into the cache and b leaves it.
    EXPECT_EQ(cache.load(temp / "a.bmp", 0), shown);
    EXPECT_EQ(cache.stats().decodes, 3u);
    EXPECT_EQ(cache.stats().held_bytes, 2 * picture_bytes);

    // Once nothing shows b, loading it again decodes it.
    cache.load(temp / "b.bmp", 0);
    EXPECT_EQ(cache.stats().decodes, 4u);

    // A picture over the whole budget is still given and kept until the next load.
    PictureCache tiny(picture_bytes / 2);
    EXPECT_TRUE(tiny.load(temp / "a.bmp", 0));
    EXPECT_EQ(tiny.stats().held_pictures, 1u);
    tiny.load(temp / "b.bmp", 0);
    EXPECT_EQ(tiny.stats().held_pictures, 1u);
    EXPECT_LE(tiny.stats().held_bytes, picture_bytes);
}

// Polls as a frame loop would until the workers are done (bounded, never timed).
void finish_decodes(PictureCache& cache) {
    for (int i = 0; i < 5000 && cache.decodes_under_way() > 0; ++i) {
        cache.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(cache.decodes_under_way(), 0u);
}

TEST(PictureCacheRequests, ShareOneDecodeAndAreFilledByPoll) {
    const TempFolder temp;
    write_bmp(temp / "sky.bmp", filled(64, 32, 200));
    PictureCache cache;
    const PictureTicketPtr first = cache.request(temp / "sky.bmp", 16);
    const PictureTicketPtr second = cache.request(temp / "sky.bmp", 16);
    EXPECT_FALSE(first->ready());
    EXPECT_FALSE(second->ready());
    EXPECT_EQ(cache.decodes_under_way(), 1u);
    finish_decodes(cache);
    ASSERT_TRUE(first->ready());
    ASSERT_TRUE(first->texture());
    EXPECT_EQ(first->texture()->width(), 16);
    EXPECT_EQ(red_of(first->texture()), 200);
    // Its mipmaps were made on the worker too: 8 x 4, 4 x 2, 2 x 1, 1 x 1.
    ASSERT_EQ(first->texture()->smaller_levels().size(), 4u);
    EXPECT_EQ(first->texture()->smaller_levels().back().rgba[0], 200);
    EXPECT_EQ(second->texture(), first->texture());
    EXPECT_EQ(cache.stats().decodes, 1u);

    // Now the cache has it: given at once, and the same picture a load gives.
    const PictureTicketPtr third = cache.request(temp / "sky.bmp", 16);
    EXPECT_TRUE(third->ready());
    EXPECT_EQ(third->texture(), first->texture());
    EXPECT_EQ(cache.load(temp / "sky.bmp", 16), first->texture());
    EXPECT_EQ(cache.stats().decodes, 1u);
    // A smaller copy of a decoded picture is scaled from it, at once.
    EXPECT_TRUE(cache.request(temp / "sky.bmp", 8)->ready());
    EXPECT_EQ(cache.stats().decodes, 1u);
}

TEST(PictureCacheRequests, MissingAndBrokenFilesEndWithNothing) {
    const TempFolder temp;
    ASSERT_TRUE(write_file(temp / "broken.png", std::string_view("not a picture")));
    PictureCache cache;
    const PictureTicketPtr missing = cache.request(temp / "missing.png", 0);
    EXPECT_TRUE(missing->ready());
    EXPECT_FALSE(missing->texture());
    const PictureTicketPtr broken = cache.request(temp / "broken.png", 0);
    finish_decodes(cache);
    EXPECT_TRUE(broken->ready());
    EXPECT_FALSE(broken->texture());
    EXPECT_EQ(cache.stats().decodes, 1u);
    EXPECT_EQ(cache.stats().held_pictures, 0u);
}

TEST(PictureCacheRequests, AChangedFileIsDecodedAgain) {
    const TempFolder temp;
    const std::filesystem::path file = temp / "sky.bmp";
    write_bmp(file, filled(64, 32, 200));
    PictureCache cache;
    const PictureTicketPtr old = cache.request(file, 0);
    finish_decodes(cache);
    write_bmp(file, filled(48, 32, 90));
    const PictureTicketPtr now = cache.request(file, 0);
    EXPECT_FALSE(now->ready());
    finish_decodes(cache);
    ASSERT_TRUE(now->texture());
    EXPECT_EQ(now->texture()->width(), 48);
    EXPECT_EQ(red_of(now->texture()), 90);
    EXPECT_EQ(red_of(old->texture()), 200);  // what was shown stays as it was
    EXPECT_EQ(cache.stats().decodes, 2u);
}

// Tickets dropped before their pictures arrive: the decodes not yet begun are skipped, the
// finished ones are not kept, and asking again decodes again.
TEST(PictureCacheRequests, PicturesNobodyWaitsForAreNotKept) {
    const TempFolder temp;
    constexpr int kFiles = 8;
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(temp / ("p" + std::to_string(i) + ".bmp"));
        write_bmp(files.back(), filled(256, 256, static_cast<std::uint8_t>(10 + i)));
    }
    PictureCache cache;
    for (const auto& file : files) cache.request(file, 0);  // each ticket dropped at once
    finish_decodes(cache);
    EXPECT_LE(cache.stats().decodes, static_cast<std::uint64_t>(kFiles));
    EXPECT_EQ(cache.stats().held_pictures, 0u);
    EXPECT_EQ(cache.stats().held_bytes, 0u);

    const std::uint64_t before = cache.stats().decodes;
    const PictureTicketPtr again = cache.request(files[0], 0);
    EXPECT_FALSE(again->ready());
    finish_decodes(cache);
    EXPECT_EQ(red_of(again->texture()), 10);
    EXPECT_EQ(cache.stats().decodes, before + 1);
}

// A cache that goes while its workers still decode waits for them and frees the rest.
TEST(PictureCacheRequests, ACacheGoneWithDecodesUnderWayIsSafe) {
    const TempFolder temp;
    write_bmp(temp / "big.bmp", filled(1024, 1024, 7));
    std::vector<PictureTicketPtr> tickets;
    {
        PictureCache cache;
        for (const int side : {0, 512, 300, 100, 50})
            tickets.push_back(cache.request(temp / "big.bmp", side));
    }
    for (const PictureTicketPtr& ticket : tickets) EXPECT_FALSE(ticket->ready());
}

}  // namespace
}  // namespace mb
