// Decoding the five picture formats from real files, refusing garbage, scaling down on request
// and writing PNGs.

#include "platform/io/image_decode.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/io/files.hpp"
#include "platform/io/image_scale.hpp"
#include "platform/io/png_save.hpp"
#include "tests/platform_io/image_test_pictures.hpp"
#include "tests/platform_io/io_temp_folder.hpp"

namespace mb {
namespace {

using Rgba = std::array<int, 4>;

// Decodes small fixture pictures and pictures made on the spot, then compares pixels, sides and
// byte counts with known values. The fixtures in different formats share one table of expected
// pixels, so a single loop covers them with a tolerance per format. Other tests write a PNG with
// save_png and read it back through decode_image_file, so encoder, file access and decoder are
// exercised together. The rest check the memory estimate, the mipmap levels and the making of
// textures, including what each gives for input that is no picture.
const std::filesystem::path kImages = std::filesystem::path(MARBLETON_FIXTURE_DIR) / "images";

// The fixtures' pixels, row by row (see fixtures/images/make_images.sh).
constexpr Rgba kExpected[2][4] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
    {{0, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 128}},
};

// A tolerance of 0 demands exact bytes. The JPEG is allowed 4 because its coding is lossy, the SVG
// 1 because it is drawn rather than stored.
struct FixtureCase {
    const char* file;
    int tolerance;  // per channel
    bool has_alpha;
};

// Uses EXPECT, so one wrong channel does not hide the other three. Callers check the picture's
// sides first, because the pixel is read through a bare pointer.
void expect_near(const Image& image, int x, int y, Rgba expected, int tolerance,
                 const std::string& what) {
    const std::uint8_t* p = image.pixel(x, y);
    for (int c = 0; c < 4; ++c) {
        EXPECT_LE(std::abs(p[c] - expected[c]), tolerance)
            << what << " pixel " << x << "," << y << " channel " << c << " is " << int{p[c]};
    }
}

TEST(ImageDecodeTest, EachFormatGivesTheKnownPixels) {
    const FixtureCase cases[] = {
        {"rgba_4x2.png", 0, true}, {"rgba_4x2.webp", 0, true}, {"rgba_4x2.svg", 1, true},
        {"rgb_4x2.bmp", 0, false}, {"rgb_4x2.jpg", 4, false},
    };
    for (const FixtureCase& c : cases) {
        const Image image = decode_image_file(kImages / c.file);
        // These three must be ASSERTs: an empty or smaller picture would otherwise be read past
        // its end by the pixel loop.
        ASSERT_EQ(image.width, 4) << c.file;
        ASSERT_EQ(image.height, 2) << c.file;
        // 4 x 2 pixels of four bytes make 32, which also shows that rows are stored without
        // padding.
        ASSERT_EQ(image.rgba.size(), 4u * 2 * 4) << c.file;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                Rgba expected = kExpected[y][x];
                // Files without alpha come out opaque, so the last pixel, 255, 0, 255, 128 in the
                // table, is expected as 255, 0, 255, 255.
                if (!c.has_alpha) expected[3] = 255;
                expect_near(image, x, y, expected, c.tolerance, c.file);
            }
        }
    }
}

TEST(ImageDecodeTest, GarbageTruncatedAndUnpromisedFormatsGiveEmpty) {
    const std::string garbage = "this is not a picture at all, just some text of moderate size";
    // The span only points into the string. The temporaries made from literals below live until
    // the end of their full expression, long enough for the decode call.
    const auto bytes = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    EXPECT_TRUE(decode_image(bytes(garbage)).empty());
    EXPECT_TRUE(decode_image({}).empty());
    EXPECT_TRUE(decode_image(bytes("<svg>")).empty());
    // SDL_image reads PNM too, but the engine promises only its five formats.
    EXPECT_TRUE(decode_image(bytes("P3\n1 1\n255\n255 0 0\n")).empty());
    EXPECT_TRUE(decode_image_file(kImages / "missing.png").empty());

    // Cut pictures must not crash; the lossless ones are then refused outright.
    for (const char* file :
         {"rgba_4x2.png", "rgba_4x2.webp", "rgb_4x2.jpg", "rgb_4x2.bmp", "rgba_4x2.svg"}) {
        const auto whole = read_file_bytes(kImages / file);
        ASSERT_TRUE(whole.has_value()) << file;
        // Twelve bytes still hold the PNG signature, or the RIFF and WEBP marks of a WebP, so the
        // format can be recognised though no size follows. Each fixture must be at least that long
        // for the span to stay within it.
        for (const std::size_t keep : {whole->size() / 2, std::size_t{12}}) {
            const Image cut = decode_image(std::span(whole->data(), keep));
            const std::string name = file;
            // For a cut JPEG, BMP or SVG either a partial picture or an empty one is accepted; the
            // call only has to return.
            if (name.ends_with(".png") || name.ends_with(".webp")) {
                EXPECT_TRUE(cut.empty()) << file << " cut to " << keep;
            }
        }
    }
}

TEST(ImageDecodeTest, MaxSideScalesDownKeepingAspect) {
    const test::TempFolder temp;
    Image big(64, 32);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            std::uint8_t* p = big.pixel(x, y);
            p[0] = x < 32 ? 200 : 10;  // left half reddish, right half dark
            p[1] = 40;
            p[2] = 90;
            p[3] = 255;
        }
    }
    // PNG is lossless, so any difference found below comes from the scaling.
    ASSERT_TRUE(save_png(big, temp / "big.png"));

    // The longer side goes from 64 to 16, a factor of 4, so the height goes from 32 to 8.
    const Image small = decode_image_file(temp / "big.png", 16);
    ASSERT_EQ(small.width, 16);
    ASSERT_EQ(small.height, 8);
    // Column 2 covers source columns 8 to 11 and column 13 covers 52 to 55. Both lie well away
    // from the edge at 32, where the colours may blend.
    expect_near(small, 2, 4, {200, 40, 90, 255}, 2, "left");
    expect_near(small, 13, 4, {10, 40, 90, 255}, 2, "right");

    // A factor of 6.4 checks sides that do not divide evenly: 32 x 10 / 64 gives 5.
    const Image odd = decode_image_file(temp / "big.png", 10);
    EXPECT_EQ(odd.width, 10);
    EXPECT_EQ(odd.height, 5);
    // A limit above the picture's own side must not enlarge it.
    const Image untouched = decode_image_file(kImages / "rgba_4x2.png", 100);
    EXPECT_EQ(untouched.width, 4);
    const Image svg = decode_image_file(kImages / "rgba_4x2.svg", 2);
    EXPECT_EQ(svg.width, 2);
    EXPECT_EQ(svg.height, 1);
}

// What a decode holds while it runs, by which the decode workers share out their memory.
TEST(ImageDecodeTest, WorkingBytesAreTheWholePictureOnlyWhereItDecodesWhole) {
    // At 64 x 32 a whole decode holds 8192 bytes. Scaled to a longest side of 16 it is 16 x 8, or
    // 512 bytes. A max side of 0 sets no limit, so the JPEG then counts whole.
    const Image picture = test::solid_picture(64, 32);
    const struct {
        const char* what;
        test::Bytes bytes;
        int max_side;
        std::size_t working;
    } cases[] = {
        {"BMP, decoded whole", test::bmp_of(picture), 16, 64 * 32 * 4},
        {"JPEG, decoded scaled", test::jpeg_of(picture), 16, 16 * 8 * 4},
        {"lossy WebP, decoded scaled", test::webp_of(picture, false), 16, 16 * 8 * 4},
        {"JPEG at its own size", test::jpeg_of(picture), 0, 64 * 32 * 4},
        {"no picture", test::bytes_of("not a picture"), 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_working_bytes(c.bytes, c.max_side), c.working);
    }
}

// Sides as OpenGL sizes mipmap levels; each pixel the rounded mean of the 2 x 2 it covers, the
// last column or row of an odd side counted twice.
TEST(MipChainTest, HalvesDownToOnePixelAveragingEachSquare) {
    // The chain leaves out the picture itself, so 1 x 1 gives no levels. Each side halves rounding
    // down but stops at 1: 5 x 3 gives 2 x 1, then 1 x 1.
    const struct {
        int width;
        int height;
        std::vector<std::pair<int, int>> sides;
    } cases[] = {
        {1, 1, {}},
        {2, 2, {{1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},
        {1, 4, {{1, 2}, {1, 1}}},
        {64, 16, {{32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<Image> levels = mip_chain(Image(c.width, c.height));
        // The loop indexes the expected sides by the levels returned, so the counts must agree
        // first.
        ASSERT_EQ(levels.size(), c.sides.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].width, c.sides[i].first);
            EXPECT_EQ(levels[i].height, c.sides[i].second);
        }
    }
    // A 3 x 2 picture has one level of one pixel, which covers the first two columns. Their reds
    // sum to 101, and with 2 added for rounding, 103 / 4 gives 25. The 90 and 200 of the third
    // column do not enter.
    Image image(3, 2);
    const std::uint8_t reds[] = {10, 20, 90, 30, 41, 200};  // row by row
    for (int i = 0; i < 6; ++i) image.rgba[static_cast<std::size_t>(i) * 4] = reds[i];
    const std::vector<Image> levels = mip_chain(image);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].rgba[0], (10 + 20 + 30 + 41 + 2) / 4);
    EXPECT_TRUE(mip_chain(Image{}).empty());
}

TEST(PngSaveTest, RoundTripKeepsEveryByte) {
    const test::TempFolder temp;
    // This fixture has a pixel of alpha 128, so the round trip also shows that partial
    // transparency survives.
    const Image original = decode_image_file(kImages / "rgba_4x2.webp");
    ASSERT_FALSE(original.empty());
    ASSERT_TRUE(save_png(original, temp / "shot.png"));
    const Image again = decode_image_file(temp / "shot.png");
    EXPECT_EQ(again.width, original.width);
    // Equal widths and equal buffers imply equal heights too.
    EXPECT_EQ(again.rgba, original.rgba);

    EXPECT_FALSE(save_png(Image{}, temp / "empty.png"));
    // Nothing here creates the folder "missing", and save_png must report failure rather than
    // create it.
    EXPECT_FALSE(save_png(original, temp / "missing/shot.png"));
}

TEST(TextureLoadTest, MakesTexturesOnlyFromPictures) {
    const TexturePtr texture = load_texture_file(kImages / "rgb_4x2.bmp");
    // Stops here on null, since the next lines dereference the texture.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(load_texture_file(kImages / "missing.bmp"), nullptr);
    EXPECT_EQ(make_texture(Image{}), nullptr);
}

}  // namespace
}  // namespace mb
