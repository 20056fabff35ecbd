// Build step: rasterises the app icon's SVG into a square PNG of the side given, with the same
// decoder the game uses for pictures, so the bitmap icon always matches the vector one.
//     render_icon <icon.svg> <out.png> <side>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/io/image_decode.hpp"
#include "platform/io/png_save.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon <icon.svg> <out.png> <side>\n");
        return 2;
    }
    const std::string_view side_text = argv[3];
    int side = 0;
    const auto parsed =
        std::from_chars(side_text.data(), side_text.data() + side_text.size(), side);
    if (parsed.ec != std::errc{} || side <= 0) {
        std::fprintf(stderr, "render_icon: bad side %s\n", argv[3]);
        return 2;
    }
    const mb::Image icon = mb::decode_image_file(argv[1], side);
    if (icon.width != side || icon.height != side) {
        std::fprintf(stderr, "render_icon: %s does not give a %dx%d picture\n", argv[1], side,
                     side);
        return 1;
    }
    if (!mb::save_png(icon, argv[2])) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
