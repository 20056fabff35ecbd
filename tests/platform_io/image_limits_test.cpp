// Pictures that declare huge sizes are refused from their headers (or, being vectors, drawn at
// the size kept); allowed large ones decode scaled to the size asked for; every input the fuzzer
// ever broke the decoder with still decodes without harm.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/io/files.hpp"
#include "platform/io/image_codecs.hpp"
#include "platform/io/image_decode.hpp"
#include "platform/io/image_scale.hpp"
#include "platform/io/png_save.hpp"
#include "tests/platform_io/image_test_pictures.hpp"
#include "tests/platform_io/io_temp_folder.hpp"

namespace mb {
namespace {

using test::Bytes;

// Checks that the size a picture declares decides whether and how large it is decoded. The format
// readers take that size from the header, fitted reduces it to the side asked for and to
// kMaxPicturePixels, and decode_image is then tested on the outcome of both. Pixel formats over
// the cap are refused whatever side is asked for, while an SVG is drawn directly at the fitted
// size and is limited by its byte count instead. Inputs come from fixtures, from encoders run
// here, and from headers rewritten to claim other sizes.
const std::filesystem::path kFixtures(MARBLETON_FIXTURE_DIR);

// 116 bytes: one small square on a canvas of 23200 x 23200.
const std::string kHugeSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"23200\" height=\"23200\">"
    "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";

// An unreadable file gives empty bytes. The functions that rewrite headers write at fixed offsets,
// so they need the fixture to be present and whole.
Bytes fixture(const char* name) {
    return read_file_bytes(kFixtures / "images" / name).value_or(Bytes{});
}

// Takes its own copy, so the caller's bytes stay whole. A keep beyond the end would pad with zeros
// instead of cutting.
Bytes cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

struct Hostile {
    const char* what;
    Bytes bytes;
};

// The first four decode, at the sizes they declare, unless refused first: the BMP and the WebP
// as solid pictures, the JPEGs as grey ones with a warning that their data ends early.
std::vector<Hostile> hostile_pictures() {
    // The JPEGs, the top-down BMP and the lossy WebP start from this real 16 x 8 picture. Only
    // their size fields change, so the rest of each file stays well formed.
    const Image small = test::halves_picture(16, 8);
    return {
        {"RLE BMP 30000 x 30000", test::rle_bmp_of_size(30000, 30000)},
        {"lossless WebP 16383 x 16383", test::solid_webp_of_size(16383, 16383)},
        {"JPEG 30000 x 30000", test::with_jpeg_size(test::jpeg_of(small), 30000, 30000)},
        {"JPEG 65535 x 65535", test::with_jpeg_size(test::jpeg_of(small), 65535, 65535)},
        {"PNG 16000 x 16000", test::with_png_size(fixture("rgba_4x2.png"), 16000, 16000)},
        {"BMP 30000 x -30000 (top down)", test::with_bmp_size(test::bmp_of(small), 30000, -30000)},
        {"lossy WebP 16383 x 16383",
         test::with_webp_lossy_size(test::webp_of(small, false), 16383, 16383)},
    };
}

TEST(ImageLimitsTest, HeadersGiveTheDeclaredSizes) {
    const Image small = test::halves_picture(16, 8);
    // Calls each format's reader directly through a function pointer, without decoding. A PNG's
    // width starts at byte 16, so 14 bytes are too few. A negative BMP height means rows run top
    // down, and -30000 is reported as 30000. For SVG, 20.5px becomes 21, a view box stands in
    // where no width or height is given, stroke-width must not be taken for width, and millimetres
    // or per cent without a view box give no size.
    const struct {
        const char* what;
        std::optional<PictureSize> (*read)(ImageBytes);
        Bytes bytes;
        std::optional<PictureSize> expected;
    } cases[] = {
        {"PNG", png_declared_size, fixture("rgba_4x2.png"), PictureSize{4, 2}},
        {"huge PNG", png_declared_size, test::with_png_size(fixture("rgba_4x2.png"), 16000, 9),
         PictureSize{16000, 9}},
        {"PNG cut in its header", png_declared_size, cut(fixture("rgba_4x2.png"), 14),
         std::nullopt},
        {"BMP", bmp_declared_size, fixture("rgb_4x2.bmp"), PictureSize{4, 2}},
        {"top-down BMP", bmp_declared_size, test::with_bmp_size(test::bmp_of(small), 7, -30000),
         PictureSize{7, 30000}},
        {"BMP of no width", bmp_declared_size, test::with_bmp_size(test::bmp_of(small), 0, 5),
         std::nullopt},
        {"JPEG", jpeg_declared_size, fixture("rgb_4x2.jpg"), PictureSize{4, 2}},
        {"huge JPEG", jpeg_declared_size, test::with_jpeg_size(test::jpeg_of(small), 30000, 20),
         PictureSize{30000, 20}},
        {"WebP", webp_declared_size, fixture("rgba_4x2.webp"), PictureSize{4, 2}},
        {"huge lossless WebP", webp_declared_size,
         test::with_webp_lossless_size(test::webp_of(small, true), 16383, 3),
         PictureSize{16383, 3}},
        {"huge lossy WebP", webp_declared_size,
         test::with_webp_lossy_size(test::webp_of(small, false), 16383, 5), PictureSize{16383, 5}},
        {"SVG", svg_declared_size, fixture("rgba_4x2.svg"), PictureSize{4, 2}},
        {"huge SVG", svg_declared_size, test::bytes_of(kHugeSvg), PictureSize{23200, 23200}},
        {"SVG in px, single quotes", svg_declared_size,
         test::bytes_of("<svg\nheight = '20.5px' width='10px'>"), PictureSize{10, 21}},
        {"SVG with a view box only", svg_declared_size,
         test::bytes_of("<?xml version='1.0'?><svg viewBox=\"0,0 300 150\"></svg>"),
         PictureSize{300, 150}},
        {"SVG in millimetres", svg_declared_size,
         test::bytes_of("<svg width=\"210mm\" height=\"297mm\"/>"), std::nullopt},
        {"SVG in per cent, no view box", svg_declared_size,
         test::bytes_of("<svg width=\"100%\" height=\"100%\"/>"), std::nullopt},
        {"SVG sized beyond any float", svg_declared_size,
         test::bytes_of("<svg width=\"1e999\" height=\"1\"/>"), std::nullopt},
        {"SVG with a stroke-width only", svg_declared_size,
         test::bytes_of("<svg stroke-width=\"5\" viewBox=\"0 0 8 4\"/>"), PictureSize{8, 4}},
        {"SVG tag never closed", svg_declared_size, test::bytes_of("<svg width=\"5\" height=\"5\""),
         std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<PictureSize> size = c.read(c.bytes);
        // Compares presence first, so a refusal where a size was expected, or the reverse, stops
        // the test before either optional is dereferenced.
        ASSERT_EQ(size.has_value(), c.expected.has_value()) << c.what;
        if (size) {
            EXPECT_EQ(size->width, c.expected->width) << c.what;
            EXPECT_EQ(size->height, c.expected->height) << c.what;
        }
    }
}

TEST(ImageLimitsTest, FittedKeepsAspectWithinTheSideAndThePixelCap) {
    // Zero or a negative max side means no side limit, but the pixel cap still holds: 8192 x 8192
    // would be over it, so 23200 x 23200 becomes 4096 x 4096. 8192 x 2048 is exactly 16777216
    // pixels and stays. A side never falls below 1, so for 1000000000 x 1 the width alone is cut
    // to the cap.
    const struct {
        PictureSize size;
        int max_side;
        PictureSize expected;
    } cases[] = {
        {{64, 32}, 16, {16, 8}},
        {{4, 2}, 100, {4, 2}},
        {{4, 2}, 0, {4, 2}},
        {{4, 2}, -5, {4, 2}},
        {{2000, 1000}, 256, {256, 128}},
        {{23200, 23200}, 0, {4096, 4096}},
        {{23200, 23200}, 8192, {4096, 4096}},
        {{8192, 2048}, 0, {8192, 2048}},
        {{1000000000, 1}, 0, {kMaxPicturePixels, 1}},
        {{1000000000, 1}, 256, {256, 1}},
        {{3, 1000000000}, 0, {1, kMaxPicturePixels}},
    };
    for (const auto& c : cases) {
        const PictureSize kept = fitted(c.size, c.max_side);
        EXPECT_EQ(kept.width, c.expected.width) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(kept.height, c.expected.height) << c.size.width << "x" << c.size.height;
    }
}

TEST(ImageLimitsTest, PicturesDeclaringTooManyPixelsAreRefused) {
    for (const Hostile& picture : hostile_pictures()) {
        // An encoder that failed would leave empty bytes, and those decode to an empty picture as
        // well. This keeps such a failure from passing as a refusal.
        ASSERT_GT(picture.bytes.size(), 30u) << picture.what;
        // Asking for a small result must not let a picture in: the cap counts the pixels declared,
        // not those kept.
        for (const int max_side : {0, 256, 2048}) {
            EXPECT_TRUE(decode_image(picture.bytes, max_side).empty())
                << picture.what << " at max side " << max_side;
        }
    }
}

// Real pictures of exactly the cap and of one column more, in each format decoded by pixels.
TEST(ImageLimitsTest, TheCapAdmitsItsOwnSizeAndRefusesOneColumnMore) {
    const test::TempFolder temp;
    // PNGs are made through save_png and a file. Naming the file by its width keeps the two sizes
    // apart.
    const auto png_of = [&](int width, int height) {
        const std::filesystem::path file = temp / (std::to_string(width) + ".png");
        EXPECT_TRUE(save_png(Image(width, height), file));
        return read_file_bytes(file).value_or(Bytes{});
    };
    // The PNG row holds null because its maker captures the temporary folder, and a capturing
    // lambda does not convert to a plain function pointer.
    const struct {
        const char* what;
        Bytes (*make)(int width, int height);
    } formats[] = {
        {"PNG", nullptr},
        {"JPEG", [](int w, int h) { return test::jpeg_of(Image(w, h)); }},
        {"WebP", [](int w, int h) { return test::solid_webp_of_size(w, h); }},
        {"BMP", [](int w, int h) { return test::rle_bmp_of_size(w, h); }},
    };
    // Ties the literal 4096s below to the cap. If the cap changes, this fails first and shows that
    // the test's sizes must change with it.
    ASSERT_EQ(kMaxPicturePixels, 4096 * 4096);
    for (const auto& format : formats) {
        const auto make = [&](int width) {
            return format.make ? format.make(width, 4096) : png_of(width, 4096);
        };
        // 4096 x 4096 is exactly the cap, and 4097 x 4096 is 4096 pixels over. The accepted
        // picture is halved to 2048, so the success also covers scaling at the limit.
        const Image at_cap = decode_image(make(4096), 2048);
        EXPECT_EQ(at_cap.width, 2048) << format.what;
        EXPECT_EQ(at_cap.height, 2048) << format.what;
        EXPECT_TRUE(decode_image(make(4097), 2048).empty()) << format.what;
    }
}

TEST(ImageLimitsTest, HugeSvgIsDrawnAtTheSizeKept) {
    const Bytes svg = test::bytes_of(kHugeSvg);
    // Shows how little input declares 23200 x 23200 pixels, which would take over 2 GB at four
    // bytes each.
    ASSERT_EQ(svg.size(), 116u);
    const Image thumb = decode_image(svg, 256);
    EXPECT_EQ(thumb.width, 256);
    EXPECT_EQ(thumb.height, 256);
    // With no side asked for, the pixel cap alone sets the size drawn.
    const Image whole = decode_image(svg, 0);
    EXPECT_EQ(whole.width, 4096);
    EXPECT_EQ(whole.height, 4096);
    // The 10-pixel square of 23200 is under one pixel of 256: at most a faint corner.
    EXPECT_LT(thumb.pixel(0, 0)[3], 255);
    // Nothing is drawn this far from the square, so the background must stay fully transparent.
    EXPECT_EQ(thumb.pixel(100, 100)[3], 0);
}

// The curves' far-flung control points make nanosvg cut each into its most segments.
TEST(ImageLimitsTest, SvgFilesOverTheByteCapAreRefused) {
    const std::string head =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">";
    const std::string tail = "<rect width=\"64\" height=\"64\" fill=\"red\"/></svg>";
    const auto padded = [&](std::size_t size) {
        // The 7 is the length of the comment's own marks, four characters to open and three to
        // close, so the whole file has exactly the size asked for. That size must be at least
        // head, tail and marks together, or the unsigned subtraction wraps.
        const std::string comment(size - head.size() - tail.size() - 7, 'x');
        return test::bytes_of(head + "<!--" + comment + "-->" + tail);
    };
    // The cap is inclusive: a file of exactly kMaxSvgBytes is drawn, and one byte more is refused.
    EXPECT_EQ(decode_image(padded(kMaxSvgBytes), 64).width, 64);
    EXPECT_TRUE(decode_image(padded(kMaxSvgBytes + 1), 64).empty());

    // Each 20-character piece added is one cubic curve of three points, since a path's C command
    // repeats for further coordinates and a minus sign separates numbers by itself. Little text
    // thus asks for much drawing work.
    std::string curves = head + "<path d=\"M0 0C";
    while (curves.size() < 2 * kMaxSvgBytes) curves += "9e9 9e9-9e9-9e9 1 0 ";
    EXPECT_TRUE(decode_image(test::bytes_of(curves + "\"/></svg>"), 2048).empty());
}

// Samples halfway down and an eighth of the width in from each side, away from the split where
// scaling blends red and blue. At a width of 256 those are columns 32 and 223. The margin of 24
// leaves room for lossy coding. Green is not compared, being the same in both halves.
void expect_halves(const Image& image, const std::string& what) {
    const auto near = [](int value, int expected) { return std::abs(value - expected) <= 24; };
    const std::uint8_t* left = image.pixel(image.width / 8, image.height / 2);
    const std::uint8_t* right = image.pixel(image.width - 1 - image.width / 8, image.height / 2);
    EXPECT_TRUE(near(left[0], 220) && near(left[2], 20))
        << what << " left " << int{left[0]} << "," << int{left[2]};
    EXPECT_TRUE(near(right[0], 20) && near(right[2], 220))
        << what << " right " << int{right[0]} << "," << int{right[2]};
    EXPECT_EQ(right[3], 255) << what;
}

TEST(ImageLimitsTest, LargeAllowedPicturesDecodeScaledToTheSideAsked) {
    // 3000 x 1500 is 4.5 million pixels, well under the cap, so each format must accept it.
    const Image large = test::halves_picture(3000, 1500);
    // The two fills are the colours of halves_picture in hexadecimal, dc1e14 being 220, 30, 20, so
    // expect_halves serves the SVG as well.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3000\" height=\"1500\">"
        "<rect width=\"1500\" height=\"1500\" fill=\"#dc1e14\"/>"
        "<rect x=\"1500\" width=\"1500\" height=\"1500\" fill=\"#141edc\"/></svg>";
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"JPEG", test::jpeg_of(large)},
        {"lossy WebP", test::webp_of(large, false)},
        {"lossless WebP", test::webp_of(large, true)},
        {"SVG", test::bytes_of(svg)},
        {"BMP", test::bmp_of(large)},
    };
    for (const auto& c : cases) {
        // Covers strong reduction, an uneven factor of 3, a slight reduction and, with 0, the
        // picture's own size. The height stays half the width throughout.
        for (const auto& [side, width, height] :
             {std::tuple{256, 256, 128}, {1000, 1000, 500}, {2048, 2048, 1024}, {0, 3000, 1500}}) {
            const Image image = decode_image(c.bytes, side);
            const std::string what = std::string(c.what) + " at " + std::to_string(side);
            // The sides are asserted first because expect_halves works out its sample positions
            // from them and reads without checking.
            ASSERT_EQ(image.width, width) << what;
            ASSERT_EQ(image.height, height) << what;
            expect_halves(image, what);
        }
    }
}

TEST(ImageLimitsTest, CmykJpegDecodesThroughTheFullDecoder) {
    // The picture's four bytes a pixel are handed over as cyan, magenta, yellow and black instead
    // of RGBA. TurboJPEG does not convert such a JPEG to RGB, so decoding it needs another route.
    const Bytes jpeg = test::jpeg_of(Image(64, 32), TJPF_CMYK);
    ASSERT_FALSE(jpeg.empty());
    const Image image = decode_image(jpeg, 16);
    // Only the sides are compared; the colours would depend on how CMYK is converted.
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
}

// Inputs that once crashed or stalled the fuzz target; each must now decode (or not) quietly.
TEST(ImageLimitsTest, InputsTheFuzzerFoundStayHarmless) {
    const std::filesystem::path found = kFixtures / "fuzz_found" / "image";
    // Without this a missing folder would surface as an exception from the iterator instead of a
    // plain failure.
    ASSERT_TRUE(std::filesystem::is_directory(found));
    // Each file in the folder is a case of its own, so a new finding is covered by adding its file
    // there.
    for (const auto& entry : std::filesystem::directory_iterator(found)) {
        const Bytes bytes = read_file_bytes(entry.path()).value_or(Bytes{});
        for (const int max_side : {0, 256}) {
            const Image image = decode_image(bytes, max_side);
            // Widened before multiplying, so that large sides cannot overflow int and slip under
            // the cap.
            EXPECT_LE(static_cast<std::int64_t>(image.width) * image.height, kMaxPicturePixels)
                << entry.path();
            // A max side of 0 sets no limit on the sides, which leaves the pixel cap as the only
            // bound to check.
            if (max_side > 0) {
                EXPECT_LE(std::max(image.width, image.height), max_side) << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace mb
