// Paints the pictures of the shipped image packs: toy-like scenes built from layered
// anti-aliased shapes and gradients. Output is deterministic (fixed seeds), so rerunning the
// tool reproduces the committed files byte for byte.
//
//   make_pictures [output image_packs folder]   (default: the repository's image_packs)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/io/png_save.hpp"
#include "tools/picture_painter.hpp"

using namespace pics;

namespace {

// Paints twelve square scenes in two packs and saves each as a PNG. main walks the table from
// packs(), gives each scene function a new Canvas and writes the result under the pack's folder.
// Scenes paint from back to front, so the order of the fill calls is the depth order and moving
// one changes what hides what. Coordinates are pixels with y growing downward, and most are
// written for the 512 size, so changing kSize alone would not rescale the scenes. A scene that
// needs chance makes its own Dice, so an added or removed draw shifts the later draws of that
// scene but of no other.
constexpr int kSize = 512;
constexpr float kW = static_cast<float>(kSize);

// Fixed-seed dice: same picture on every machine and every run.
class Dice {
  public:
    // The standard fixes the number sequence of mt19937 for a given seed. Its distributions are
    // left to each library, which is why range and below do their own arithmetic.
    explicit Dice(std::uint32_t seed) : gen_(seed) {}
    float range(float lo, float hi) {
        // Dropping 8 of the 32 bits leaves 0 to 16777215, which a float holds exactly; dividing by
        // 2^24 then gives a fraction from 0 to just under 1. A raw value of 0 gives lo, and 2^31
        // gives the midpoint.
        return lo + (hi - lo) * static_cast<float>(gen_() >> 8) / 16777216.0f;
    }
    // Gives 0 to n - 1. n must be positive, as 0 would divide by zero.
    int below(int n) { return static_cast<int>(gen_() % static_cast<std::uint32_t>(n)); }

  private:
    std::mt19937 gen_;
};

// ---- Motifs shared by several scenes ----

Shape cloud_shape(Vec c, float s) {
    // The parts are joined into one outline before filling, so a translucent cloud shows no darker
    // patches where circles and base overlap.
    return unite_all({circle({c.x - 34 * s, c.y + 4 * s}, 24 * s),
                      circle({c.x, c.y - 10 * s}, 34 * s),
                      circle({c.x + 34 * s, c.y + 2 * s}, 26 * s),
                      rounded_rect({c.x - 58 * s, c.y, c.x + 60 * s, c.y + 28 * s}, 14 * s)});
}

void cloud(Canvas& cv, Vec c, float s, float opacity = 0.95f) {
    // The shadow goes first, shifted right and down, and its strength follows the cloud's opacity
    // so that a faint cloud does not keep a heavy shadow.
    cv.fill(cloud_shape({c.x + 4 * s, c.y + 6 * s}, s), hex(0x9FB8D8), 0.25f * opacity, 3.0f);
    // The gradient spans the outline exactly: the middle circle tops out at 10 + 34 = 44 above c,
    // and the base ends 28 below it.
    cv.fill(cloud_shape(c, s),
            vertical(c.y - 44 * s, c.y + 28 * s, {{0.0f, hex(0xFFFFFF)}, {1.0f, hex(0xE4EEFA)}}),
            opacity);
}

void sun(Canvas& cv, Vec c, float r, Rgb inner, Rgb outer, float halo) {
    // halo is a multiple of r, not a pixel size: r = 46 with halo = 3.4 glows out to about 156. It
    // is painted before the disc, which therefore keeps its own colours.
    cv.glow(c, r * halo, mix(inner, hex(0xFFFFFF), 0.4f), 0.55f);
    // The gradient's centre sits up and to the left for a lit look. The far rim is about 1.42 r
    // from it, so a radius of 1.4 r reaches the outer colour just at the lower right.
    cv.fill(circle(c, r),
            radial({c.x - r * 0.3f, c.y - r * 0.3f}, r * 1.4f, {{0.0f, inner}, {1.0f, outer}}));
}

// Rolling hill: everything below a sum of two sines.
Shape hill(float base, float a1, float w1, float p1, float a2 = 0.0f, float w2 = 1.0f,
           float p2 = 0.0f) {
    // base is the mean height, and a smaller y is higher. w1 and w2 divide x, so they must not be
    // 0, and a full wave is 2 * pi times as long: w1 = 70 repeats about every 440 pixels. The
    // default a2 = 0 switches the second sine off. Capturing by copy keeps the curve free of
    // references to these parameters after hill returns.
    return below_curve(
        [=](float x) { return base + a1 * std::sin(x / w1 + p1) + a2 * std::sin(x / w2 + p2); },
        0.0f, kW, kW);
}

// foot is the bottom centre of the trunk, and all sizes scale with s. The tree stands 78 + 32 =
// 110 units tall, or 88 pixels at s = 0.8.
void round_tree(Canvas& cv, Vec foot, float s, Rgb leaves) {
    cv.fill(rounded_rect({foot.x - 6 * s, foot.y - 46 * s, foot.x + 6 * s, foot.y}, 4 * s),
            hex(0x8A5A3C));
    // Joined first for one smooth crown, and filled after the trunk so that leaves lie over the
    // wood.
    const Shape crown = unite_all({circle({foot.x, foot.y - 78 * s}, 32 * s),
                                   circle({foot.x - 24 * s, foot.y - 56 * s}, 24 * s),
                                   circle({foot.x + 24 * s, foot.y - 56 * s}, 24 * s)});
    cv.fill(crown, leaves);
    cv.fill(circle({foot.x - 10 * s, foot.y - 88 * s}, 14 * s), hex(0xFFFFFF), 0.18f, 4.0f);
}

void pine_tree(Canvas& cv, Vec foot, float s, Rgb leaves, bool snowy) {
    cv.fill(rect({foot.x - 5 * s, foot.y - 20 * s, foot.x + 5 * s, foot.y}), hex(0x6B4430));
    for (int i = 0; i < 3; ++i) {
        // Tiers run from the bottom up, each 28 units higher and 7 narrower per side. The first
        // spans 14 to 70 above the foot and the second 42 to 98, so each overlaps the one below by
        // 28 and no trunk shows between them.
        const float top = foot.y - (70 + 28 * static_cast<float>(i)) * s;
        const float base = foot.y - (14 + 28 * static_cast<float>(i)) * s;
        const float half = (34 - 7 * static_cast<float>(i)) * s;
        const Shape tier = triangle({foot.x, top}, {foot.x + half, base}, {foot.x - half, base});
        cv.fill(tier, leaves);
        if (snowy) {
            cv.fill(intersect(tier, rect({foot.x - half, top, foot.x + half, top + 16 * s})),
                    hex(0xF4FAFF));
        }
    }
}

// A "v" of two curved wings.
void seagull(Canvas& cv, Vec c, float s, Rgb color) {
    // The sign mirrors one wing into the other. Both capsules of a wing share the joint at 8 units
    // out, which keeps the bend unbroken.
    for (float side : {-1.0f, 1.0f}) {
        cv.fill(capsule(c, {c.x + side * 8 * s, c.y - 6 * s}, 1.6f * s), color);
        cv.fill(capsule({c.x + side * 8 * s, c.y - 6 * s}, {c.x + side * 17 * s, c.y - 3 * s},
                        1.4f * s),
                color);
    }
}

void scatter_stars(Canvas& cv, Dice& dice, int count, float max_y, Rgb color) {
    for (int i = 0; i < count; ++i) {
        // Stars keep 8 pixels away from the side and top edges; max_y is the lowest a centre may
        // lie, so the caller can keep them above the land.
        const Vec p{dice.range(8, kW - 8), dice.range(8, max_y)};
        cv.fill(circle(p, dice.range(0.8f, 2.2f)), color, dice.range(0.5f, 1.0f));
    }
}

// Sea of overlapping wave rows, each with a lighter crest line.
void sea_rows(Canvas& cv, float top, int rows, Rgb far, Rgb near, Rgb crest, float wavelength) {
    // rows must be at least 2, because t below divides by rows - 1. From top = 300, ten rows lie
    // 21.2 pixels apart.
    const float step = (kW - top) / static_cast<float>(rows);
    for (int i = 0; i < rows; ++i) {
        // t runs from 0 at the farthest row to 1 at the nearest and drives everything that
        // suggests depth: wave height grows from 2 to 7, wavelength from 0.6 to 1.4 times the
        // given one, and the colour moves from far to near.
        const float t = static_cast<float>(i) / static_cast<float>(rows - 1);
        const float base = top + step * static_cast<float>(i);
        const float amp = 2.0f + 5.0f * t;
        const float wl = wavelength * (0.6f + 0.8f * t);
        // A different phase for each row keeps the crests from lining up in columns.
        const float phase = static_cast<float>(i) * 1.7f;
        const Shape row = wave_band(base, amp, wl, phase, 0, kW, kW);
        cv.fill(row, mix(far, near, t));
        // Taking away the same wave, lowered a little, leaves only a strip along the top edge: 2
        // pixels at the farthest row and 4 at the nearest. Amplitude, wavelength and phase must
        // match the row's, or the strip would vary in width.
        cv.fill(subtract(row, wave_band(base + 2.0f + 2.0f * t, amp, wl, phase, 0, kW, kW)), crest,
                0.55f);
    }
}

// c is the centre of the round envelope, not of the whole balloon, which reaches 58 units above c
// and 130 below it.
void balloon(Canvas& cv, Vec c, float s, Rgb main, Rgb stripe) {
    const float rx = 52 * s;
    const float ry = 58 * s;
    // The polygon starts inside the ellipse and narrows to the mouth, so the two join without a
    // notch.
    const Shape envelope = unite(ellipse(c, rx, ry), polygon({{c.x - rx * 0.93f, c.y + ry * 0.35f},
                                                              {c.x + rx * 0.93f, c.y + ry * 0.35f},
                                                              {c.x + 16 * s, c.y + 92 * s},
                                                              {c.x - 16 * s, c.y + 92 * s}}));
    cv.fill(envelope, main);
    // A wide ellipse in the stripe colour, then a narrow one in the main colour over it, leaves
    // two curved stripes. Both are taller than the envelope, so the intersection does the trimming
    // at top and bottom.
    cv.fill(intersect(envelope, ellipse({c.x, c.y + 14 * s}, rx * 0.62f, ry * 1.5f)), stripe);
    cv.fill(intersect(envelope, ellipse({c.x, c.y + 14 * s}, rx * 0.24f, ry * 1.6f)), main);
    cv.fill(ellipse({c.x - rx * 0.42f, c.y - ry * 0.42f}, rx * 0.22f, ry * 0.3f), hex(0xFFFFFF),
            0.3f, 6.0f);
    cv.fill(rounded_rect({c.x - 16 * s, c.y + 90 * s, c.x + 16 * s, c.y + 96 * s}, 3 * s),
            hex(0x8A5A3C));
    // The ropes start inside the collar and end 2 units below the basket's rim; the basket is
    // painted afterwards and covers those ends.
    for (float side : {-1.0f, 1.0f}) {
        cv.fill(capsule({c.x + side * 14 * s, c.y + 95 * s}, {c.x + side * 10 * s, c.y + 112 * s},
                        0.9f * s),
                hex(0x6B4430));
    }
    cv.fill(rounded_rect({c.x - 13 * s, c.y + 110 * s, c.x + 13 * s, c.y + 130 * s}, 4 * s),
            hex(0xB07A4A));
    cv.fill(rect({c.x - 13 * s, c.y + 116 * s, c.x + 13 * s, c.y + 118 * s}), hex(0x8A5A3C));
}

void fish(Canvas& cv, Vec c, float s, bool left, Rgb body, Rgb fin, bool stripes) {
    // dir is +1 for a fish facing right. Forward offsets are multiplied by it, so a new part needs
    // the same factor or it will sit wrongly on fish facing left.
    const float dir = left ? -1.0f : 1.0f;
    const Shape shape = ellipse(c, 30 * s, 18 * s);
    // Tail and back fin come before the body, which covers the places where they join it.
    cv.fill(triangle({c.x - dir * 22 * s, c.y}, {c.x - dir * 46 * s, c.y - 16 * s},
                     {c.x - dir * 46 * s, c.y + 16 * s}),
            fin);
    cv.fill(triangle({c.x - dir * 6 * s, c.y - 14 * s}, {c.x + dir * 8 * s, c.y - 14 * s},
                     {c.x - dir * 12 * s, c.y - 26 * s}),
            fin);
    cv.fill(shape, body);
    if (stripes) {
        // Offsets are along the swimming direction. The bars are 20 units tall each way against a
        // body of 18, so their ends take the curve of the body.
        for (float off : {-8.0f, 10.0f}) {
            cv.fill(intersect(shape, rect({c.x + dir * off * s - 4 * s, c.y - 20 * s,
                                           c.x + dir * off * s + 4 * s, c.y + 20 * s})),
                    hex(0xFFFFFF));
        }
    }
    cv.fill(circle({c.x + dir * 17 * s, c.y - 4 * s}, 4.5f * s), hex(0xFFFFFF));
    // The pupil sits one unit further forward than the white, which makes the fish look where it
    // swims.
    cv.fill(circle({c.x + dir * 18 * s, c.y - 4 * s}, 2.5f * s), hex(0x1B2340));
}

void bubble(Canvas& cv, Vec c, float r) {
    cv.fill(circle(c, r), hex(0xFFFFFF), 0.12f);
    // The floor keeps small rims visible: r = 3 would give 0.42 and gets 1.2, while r = 11 gets
    // 1.54.
    cv.fill(ring(c, r, std::max(1.2f, r * 0.14f)), hex(0xFFFFFF), 0.7f);
    cv.fill(circle({c.x - r * 0.35f, c.y - r * 0.35f}, r * 0.22f), hex(0xFFFFFF), 0.8f);
}

// c is the foot of the mast, near the top of the hull, which reaches 16 units below it. Use that
// depth when placing a boat against the waves in front.
void sailboat(Canvas& cv, Vec c, float s, Rgb hull, Rgb sail) {
    cv.fill(rect({c.x - 1.5f * s, c.y - 70 * s, c.x + 1.5f * s, c.y}), hex(0x6B4430));
    cv.fill(triangle({c.x + 3 * s, c.y - 68 * s}, {c.x + 40 * s, c.y - 8 * s},
                     {c.x + 3 * s, c.y - 8 * s}),
            sail);
    cv.fill(triangle({c.x - 3 * s, c.y - 56 * s}, {c.x - 3 * s, c.y - 8 * s},
                     {c.x - 28 * s, c.y - 8 * s}),
            mix(sail, hex(0xFFFFFF), 0.5f));
    // The hull is filled after the mast and starts 2 units above its foot, so no gap can show
    // between them.
    cv.fill(polygon({{c.x - 40 * s, c.y - 2 * s},
                     {c.x + 48 * s, c.y - 2 * s},
                     {c.x + 32 * s, c.y + 16 * s},
                     {c.x - 28 * s, c.y + 16 * s}}),
            hull);
    cv.fill(rect({c.x - 38 * s, c.y + 1 * s, c.x + 45 * s, c.y + 4 * s}), hex(0xFFFFFF), 0.8f);
}

// ---- Scenes: pack "default" ----

void meadow_morning(Canvas& cv) {
    cv.cover(
        vertical(0, 360, {{0.0f, hex(0x4FB0EE)}, {0.6f, hex(0x9FD8F6)}, {1.0f, hex(0xFFF3D2)}}));
    sun(cv, {398, 112}, 46, hex(0xFFF6A8), hex(0xFFC93C), 3.4f);
    for (int i = 0; i < 12; ++i) {
        // Twelve rays, pi / 6 or 30 degrees apart, all turned by 0.2 so that none points straight
        // along an axis. They begin 62 pixels from the centre of a disc of radius 46, which leaves
        // a ring of sky between.
        const float a = static_cast<float>(i) * kPi / 6.0f + 0.2f;
        cv.fill(capsule({398 + 62 * std::cos(a), 112 + 62 * std::sin(a)},
                        {398 + 80 * std::cos(a), 112 + 80 * std::sin(a)}, 4.5f),
                hex(0xFFD95A), 0.9f);
    }
    cloud(cv, {118, 96}, 1.0f);
    cloud(cv, {268, 170}, 0.62f);
    cv.fill(hill(292, 18, 70, 1.0f, 8, 31, 0.3f), hex(0xA9DB7C), 1.0f, 2.0f);
    cv.fill(hill(338, 30, 110, 2.6f, 6, 40, 1.0f), hex(0x7CC85A));
    // The trees belong to the middle hill: its edge at x = 96 is near y = 327, and the foot at 330
    // is just inside it. Changing that hill's numbers means moving the trees.
    round_tree(cv, {96, 330}, 0.8f, hex(0x3FA047));
    round_tree(cv, {140, 332}, 0.55f, hex(0x57B24F));
    cv.fill(hill(408, 22, 85, 0.0f, 5, 27, 2.0f),
            vertical(380, 512, {{0.0f, hex(0x5BBE4A)}, {1.0f, hex(0x3C9A3A)}}));
    // A little red brick house on the middle hill.
    cv.fill(rect({330, 318, 392, 362}), hex(0xE2483D));
    // The roof overhangs the walls by 8 pixels on each side and dips 2 below their top, so no line
    // of hill shows between.
    cv.fill(triangle({322, 320}, {400, 320}, {361, 288}), hex(0x9C3B2E));
    cv.fill(rect({354, 340, 368, 362}), hex(0x7A4A2A));
    cv.fill(rect({338, 328, 350, 340}), hex(0xFFF2B0));
    cv.fill(rect({372, 328, 384, 340}), hex(0xFFF2B0));

    // Everything random in the meadow comes from this one sequence, in the order position, size,
    // colour for each flower.
    Dice dice(11);
    const Rgb petals[] = {hex(0xFF7BAC), hex(0xFFFFFF), hex(0xFFD43B), hex(0xB47CFF)};
    for (int i = 0; i < 34; ++i) {
        const Vec c{dice.range(14, kW - 14), dice.range(438, 500)};
        const float r = dice.range(3.5f, 6.0f);
        // The bound must match the number of entries in petals.
        const Rgb petal = petals[dice.below(4)];
        for (int k = 0; k < 5; ++k) {
            // Petal centres lie r from the middle and about 1.18 r from each other; with a radius
            // of 0.7 r, neighbours overlap. The hole left in the middle is covered by the centre
            // dot, which has to come last.
            const float a = static_cast<float>(k) * 2.0f * kPi / 5.0f;
            cv.fill(circle({c.x + r * std::cos(a), c.y + r * std::sin(a)}, r * 0.7f), petal);
        }
        cv.fill(circle(c, r * 0.55f), hex(0xFFB020));
    }
}

void starry_night(Canvas& cv) {
    cv.cover(
        vertical(0, 420, {{0.0f, hex(0x0A1340)}, {0.6f, hex(0x23307A)}, {1.0f, hex(0x5A4A9E)}}));
    Dice dice(22);
    scatter_stars(cv, dice, 90, 360, hex(0xFFFFFF));
    for (int i = 0; i < 12; ++i) {
        const Vec c{dice.range(20, kW - 20), dice.range(20, 320)};
        const float r = dice.range(6, 12);
        // The glow goes under its star so that the star's points stay crisp.
        cv.glow(c, r * 2.6f, hex(0xFFF2B8), 0.35f);
        cv.fill(star(c, r, r * 0.45f, 5, dice.range(-0.3f, 0.3f)), hex(0xFFF3B0));
    }
    cv.glow({372, 116}, 170, hex(0xBFC8FF), 0.35f);
    // A crescent: the second disc, 26 to the right and 20 up, bites out of the first. Their
    // centres are about 33 apart, so the widest part, at the lower left, is about 58 + 33 - 50 =
    // 41 pixels.
    cv.fill(subtract(circle({372, 116}, 58), circle({398, 96}, 50)), hex(0xFFF1B0));
    cv.fill(hill(372, 22, 95, 0.8f, 8, 33, 1.5f), hex(0x24336E), 1.0f, 2.0f);
    cv.fill(hill(420, 28, 120, 3.5f, 6, 40, 0.2f), hex(0x16204D));
    // A cottage with warm windows on the near hill.
    cv.fill(rect({120, 378, 190, 424}), hex(0x0F1738));
    cv.fill(triangle({110, 380}, {200, 380}, {155, 344}), hex(0x0F1738));
    // Painted over the dark walls and before the windows, so the light spills on the cottage while
    // the panes keep their full colour.
    cv.glow({155, 400}, 60, hex(0xFFD86B), 0.25f);
    cv.fill(rect({132, 392, 148, 406}), hex(0xFFD86B));
    cv.fill(rect({162, 392, 178, 406}), hex(0xFFD86B));
    cv.fill(hill(470, 14, 70, 1.2f), hex(0x0D1434));
}

void snowy_mountain(Canvas& cv) {
    cv.cover(vertical(0, 380, {{0.0f, hex(0x5DB6F2)}, {1.0f, hex(0xDDF1FF)}}));
    sun(cv, {96, 86}, 32, hex(0xFFF3A0), hex(0xFFC83C), 3.6f);
    cloud(cv, {400, 70}, 0.55f, 0.9f);
    // The outer points lie at -20 and 540, beyond the picture, so the ends of the range are never
    // seen.
    cv.fill(polygon({{-20, 380},
                     {90, 200},
                     {170, 280},
                     {250, 190},
                     {380, 300},
                     {450, 220},
                     {540, 330},
                     {540, 380}}),
            hex(0xA9BEE0), 1.0f, 2.0f);
    const Shape peak = polygon({{60, 420}, {270, 110}, {480, 420}});
    cv.fill(peak, vertical(110, 420, {{0.0f, hex(0x6F86BF)}, {1.0f, hex(0x4E6AA8)}}));
    // The shaded side shares the summit and the right edge with the peak. The snow below reuses
    // these three points, so a change here must be made there too.
    cv.fill(triangle({270, 110}, {480, 420}, {300, 420}), hex(0x2E4480), 0.3f);
    // The cap is what remains of the peak above a wavy line at 196 plus or minus 10, so it fits
    // the slopes exactly.
    const Shape cap = subtract(
        peak, below_curve([](float x) { return 196 + 10 * std::sin(x / 11.0f); }, 0, kW, kW));
    cv.fill(cap, hex(0xF6FBFF));
    // The same triangle, cut to the cap, carries the shadow's edge on from rock to snow in one
    // straight line.
    cv.fill(intersect(cap, triangle({270, 110}, {480, 420}, {300, 420})), hex(0xC9D8F0));
    cv.fill(hill(420, 10, 90, 0.4f, 4, 30, 1.0f),
            vertical(400, 512, {{0.0f, hex(0xFFFFFF)}, {1.0f, hex(0xD5E6FA)}}));
    pine_tree(cv, {60, 440}, 1.1f, hex(0x2F7D5C), true);
    pine_tree(cv, {110, 452}, 0.8f, hex(0x3B9068), true);
    pine_tree(cv, {420, 446}, 1.25f, hex(0x2F7D5C), true);
    pine_tree(cv, {470, 458}, 0.85f, hex(0x3B9068), true);
    // A snowman greeting the player.
    cv.fill(circle({260, 470}, 30), hex(0xFFFFFF));
    // The head reaches down to 445 and the body up to 440, so they overlap by 5 pixels; the scarf
    // from 438 to 446 later hides the join.
    cv.fill(circle({260, 424}, 21), hex(0xFFFFFF));
    cv.fill(circle({252, 420}, 2.6f), hex(0x243049));
    cv.fill(circle({268, 420}, 2.6f), hex(0x243049));
    cv.fill(triangle({258, 426}, {262, 426}, {276, 430}), hex(0xFF8A2A));
    cv.fill(rounded_rect({240, 438, 280, 446}, 4), hex(0xE2483D));
    cv.fill(rect({244, 386, 276, 404}), hex(0x2B2B3A));
    cv.fill(rect({236, 402, 284, 407}), hex(0x2B2B3A));
    // Flakes come last and so fall in front of the whole scene, though none is centred below 380.
    Dice dice(33);
    for (int i = 0; i < 40; ++i) {
        cv.fill(circle({dice.range(0, kW), dice.range(0, 380)}, dice.range(1.5f, 3.5f)),
                hex(0xFFFFFF), 0.85f);
    }
}

void saguaro(Canvas& cv, Vec foot, float s) {
    const Rgb green = hex(0x3E9E4C);
    const float w = 13 * s;
    cv.fill(capsule({foot.x, foot.y}, {foot.x, foot.y - 120 * s}, w), green);
    // Each arm is two capsules that share the elbow point, so their round ends make a smooth
    // corner.
    cv.fill(capsule({foot.x, foot.y - 50 * s}, {foot.x - 32 * s, foot.y - 50 * s}, w * 0.7f),
            green);
    cv.fill(
        capsule({foot.x - 32 * s, foot.y - 50 * s}, {foot.x - 32 * s, foot.y - 90 * s}, w * 0.7f),
        green);
    cv.fill(capsule({foot.x, foot.y - 70 * s}, {foot.x + 30 * s, foot.y - 70 * s}, w * 0.7f),
            green);
    cv.fill(
        capsule({foot.x + 30 * s, foot.y - 70 * s}, {foot.x + 30 * s, foot.y - 100 * s}, w * 0.7f),
        green);
    cv.fill(capsule({foot.x - 4 * s, foot.y - 4 * s}, {foot.x - 4 * s, foot.y - 116 * s}, 3 * s),
            hex(0x6CC46E), 0.7f);
    // The trunk's round end adds 13 units to its 120, so a flower at 132 sits right on the tip.
    cv.fill(circle({foot.x + 2 * s, foot.y - 132 * s}, 6 * s), hex(0xFF6FA8));
}

void desert_dunes(Canvas& cv) {
    cv.cover(
        vertical(0, 330, {{0.0f, hex(0x52B9EC)}, {0.7f, hex(0xA8DCF0)}, {1.0f, hex(0xFFE2B0)}}));
    sun(cv, {130, 120}, 52, hex(0xFFF0A0), hex(0xFFB833), 3.0f);
    // The two mesas reach down to 330, and the dune painted next covers their straight lower
    // edges.
    cv.fill(polygon({{300, 330}, {318, 256}, {392, 256}, {408, 330}}), hex(0xE3A878), 1.0f, 2.0f);
    cv.fill(polygon({{410, 330}, {424, 282}, {470, 282}, {482, 330}}), hex(0xE8B488), 1.0f, 2.0f);
    cv.fill(hill(318, 14, 90, 0.5f), hex(0xF7D49A));
    cv.fill(hill(370, 24, 120, 2.0f, 6, 45, 0.5f),
            vertical(340, 420, {{0.0f, hex(0xF6C27A)}, {1.0f, hex(0xF0B060)}}));
    // Filled between two dunes, so this cactus stands on the middle one and behind the near one.
    // The larger one further down follows the near dune for the same reason.
    saguaro(cv, {120, 400}, 0.7f);
    cv.fill(hill(440, 26, 140, 4.0f, 5, 50, 1.0f),
            vertical(410, 512, {{0.0f, hex(0xEFA552)}, {1.0f, hex(0xE08A3C)}}));
    saguaro(cv, {390, 470}, 1.15f);
    // Short prickly pear pads in front.
    cv.fill(ellipse({220, 488}, 16, 22), hex(0x4FAE57));
    cv.fill(ellipse({244, 474}, 13, 18), hex(0x4FAE57));
    cv.fill(circle({244, 456}, 4.5f), hex(0xFFC93C));
    seagull(cv, {300, 110}, 1.0f, hex(0x5A4A3A));
}

void rainbow_lake(Canvas& cv) {
    const float horizon = 320;
    cv.cover(vertical(0, horizon, {{0.0f, hex(0x7CCBFA)}, {1.0f, hex(0xE8F7FF)}}));
    const Rgb bands[] = {hex(0xFF5A5F), hex(0xFF9F43), hex(0xFFD93B), hex(0x6BCB63),
                         hex(0x4DA3FF), hex(0x7B6CF6), hex(0xC077E8)};
    const Shape sky = rect({0, 0, kW, horizon});
    // The count must match bands. Radii shrink by 15 while each ring is 15.5 wide, so neighbours
    // overlap by half a pixel and no sky shows between colours. The centre lies on the horizon,
    // and the intersection keeps just the upper half.
    for (int i = 0; i < 7; ++i) {
        cv.fill(intersect(ring({256, horizon}, 206 - 15 * static_cast<float>(i), 15.5f), sky),
                bands[i], 0.85f);
    }
    cloud(cv, {74, 276}, 0.8f);
    cloud(cv, {440, 282}, 0.75f);
    cloud(cv, {250, 76}, 0.5f, 0.85f);
    // A parabola for a low far shore: y = 260 at x = 256, and 0.0009 * 256 * 256 = 59 lower, about
    // 319, at the edges, where it meets the horizon at 320.
    cv.fill(below_curve([](float x) { return 300 + 0.0009f * (x - 256) * (x - 256) - 40; }, 0, kW,
                        horizon + 1),
            hex(0x8FD07A), 1.0f, 1.5f);
    cv.fill(hill(horizon - 4, 6, 60, 0.0f), hex(0x5DB55A));
    cv.fill(rect({0, horizon, kW, kW}),
            vertical(horizon, kW, {{0.0f, hex(0x5FBDEB)}, {1.0f, hex(0x2D84C4)}}));
    // This has to follow the sky, rainbow and shore and come before the glints, reeds and lily
    // pad, so that only the scenery is mirrored and the foreground stays sharp.
    cv.reflect(horizon, kW, 0.4f, 2.5f);
    Dice dice(55);
    for (int i = 0; i < 14; ++i) {
        const float y = dice.range(horizon + 12, 500);
        const float x = dice.range(20, 460);
        // Glints grow towards the viewer: the factor is about 0.56 at y = 332 and 1.45 at y = 500.
        const float len = dice.range(16, 46) * (0.5f + (y - horizon) / 190);
        cv.fill(capsule({x, y}, {x + len, y}, 1.3f), hex(0xFFFFFF), 0.45f);
    }
    // Reeds and a lily pad in the foreground.
    for (int i = 0; i < 7; ++i) {
        const float x = 18 + 10 * static_cast<float>(i);
        // The sine of the index gives the reeds uneven heights without using any dice.
        cv.fill(capsule({x, 512}, {x + 4, 430 - 10 * std::sin(static_cast<float>(i))}, 2.5f),
                hex(0x3F9A45));
    }
    cv.fill(capsule({60, 436}, {60, 460}, 5), hex(0x8A5A3C));
    // The triangle starts at the pad's centre and points right, cutting the typical notch of a
    // lily pad.
    cv.fill(subtract(ellipse({400, 470}, 34, 11), triangle({400, 470}, {440, 462}, {440, 478})),
            hex(0x4BAE52));
    cv.fill(circle({388, 464}, 5), hex(0xFF8CC0));
}

void balloon_sky(Canvas& cv) {
    cv.cover(
        vertical(0, 512, {{0.0f, hex(0x3F9BEA)}, {0.7f, hex(0x9ED6FA)}, {1.0f, hex(0xE2F5FF)}}));
    cloud(cv, {90, 70}, 0.8f);
    cloud(cv, {420, 200}, 0.9f);
    cloud(cv, {200, 360}, 0.6f, 0.9f);
    cv.fill(hill(468, 16, 80, 0.5f), hex(0x9ED77C), 1.0f, 1.5f);
    cv.fill(hill(492, 12, 60, 2.0f), hex(0x6CC15A));
    // The balloons go from small to large, so if two are moved to overlap, the nearer-looking one
    // is in front.
    balloon(cv, {380, 300}, 0.55f, hex(0x4DA3FF), hex(0xFFFFFF));
    balloon(cv, {110, 250}, 0.75f, hex(0xFFD23B), hex(0x6BCB63));
    balloon(cv, {270, 110}, 1.0f, hex(0xFF5A5F), hex(0xFFC93C));
}

void city_dusk(Canvas& cv) {
    const float street = 440;
    cv.cover(vertical(0, street,
                      {{0.0f, hex(0x2A1B5C)},
                       {0.45f, hex(0x7A3C8C)},
                       {0.8f, hex(0xF07A62)},
                       {1.0f, hex(0xFFC27A)}}));
    // Stars, back row and front row all draw from this sequence in turn. Changing the number of
    // stars therefore rebuilds the whole skyline.
    Dice dice(77);
    scatter_stars(cv, dice, 40, 150, hex(0xFFF4D8));
    sun(cv, {330, 236}, 54, hex(0xFFE9A0), hex(0xFF8A4A), 3.0f);
    // Starting left of the picture and running until x passes its right side lets buildings be cut
    // off at both edges, so the row never ends in view.
    float x = -10;
    while (x < kW) {
        const float w = dice.range(34, 60);
        // Each wall is 2 pixels narrower than its slot, leaving a thin gap of sky between
        // neighbours.
        cv.fill(rect({x, dice.range(250, 330), x + w - 2, street}), hex(0x8A4C8E), 1.0f);
        x += w;
    }
    x = -6;
    while (x < kW) {
        const float w = dice.range(46, 78);
        const float top = dice.range(200, 330);
        const Rgb wall = dice.below(2) == 0 ? hex(0x3A2560) : hex(0x2E1F52);
        cv.fill(rect({x, top, x + w - 6, street}), wall);
        // The three roof kinds are equally likely: one in three is pointed, and half of the other
        // two thirds get a mast, leaving a third flat. The second roll happens only when the first
        // fails, so the number of draws varies with the roof.
        if (dice.below(3) == 0) {
            cv.fill(triangle({x, top}, {x + w - 6, top}, {x + (w - 6) / 2, top - 26}), wall);
        } else if (dice.below(2) == 0) {
            cv.fill(capsule({x + w / 2 - 3, top}, {x + w / 2 - 3, top - 22}, 1.5f), wall);
            cv.fill(circle({x + w / 2 - 3, top - 24}, 3), hex(0xFF5A5F));
        }
        // The limits keep whole windows inside the wall: the last row ends above 434 with the
        // street at 440, and the last column ends at least 4 pixels before the wall does. A wall
        // slot 46 wide gets two columns, at 8 and 22.
        for (float wy = top + 14; wy < street - 16; wy += 20) {
            for (float wx = x + 8; wx < x + w - 18; wx += 14) {
                // Three of the five outcomes light a window; a dark one is simply not painted, and
                // the wall shows.
                if (dice.below(5) < 3) {
                    cv.fill(rounded_rect({wx, wy, wx + 8, wy + 10}, 1.5f), hex(0xFFD66B));
                }
            }
        }
        x += w;
    }
    // The street comes after the buildings and gives them all a common ground line.
    cv.fill(rect({0, street, kW, kW}), hex(0x1D1436));
    for (float dx = 10; dx < kW; dx += 64) {
        cv.fill(rounded_rect({dx, 474, dx + 34, 480}, 3), hex(0xFFD66B), 0.8f);
    }
}

void candy_bricks(Canvas& cv) {
    cv.cover(solid(hex(0xFDEFF4)));
    const Rgb candy[] = {hex(0xFF6B8B), hex(0xFFB84D), hex(0xFFE156), hex(0x7ED67A),
                         hex(0x5EC8F2), hex(0xA98BFF), hex(0xFF8FD1)};
    // Eight cells of 64 fill the 512 pixels exactly; the loops below count in these cells.
    const float unit = 64;
    Dice dice(88);
    int previous = -1;
    for (int row = 0; row < 8; ++row) {
        int col = 0;
        while (col < 8) {
            // Bricks are 2 to 4 cells long, but the last one is cut to what is left of the row:
            // after lengths 3 and 4 only 1 remains. That keeps col from passing 8.
            const int len = std::min(8 - col, 2 + dice.below(3));
            int pick = dice.below(7);
            // Moving on by 3 among 7 colours can never land on the same one: a repeated 5 becomes
            // (5 + 3) % 7 = 1. previous carries over from row to row, and its start of -1 matches
            // no colour. Bricks above each other may still agree.
            if (pick == previous) pick = (pick + 3) % 7;
            previous = pick;
            const Rgb c = candy[pick];
            const float x0 = static_cast<float>(col) * unit + 3;
            const float y0 = static_cast<float>(row) * unit + 3;
            const float x1 = static_cast<float>(col + len) * unit - 3;
            const float y1 = y0 + unit - 6;
            // The dark brick is full height and the bright one over it is 5 pixels shorter, so a
            // dark lower edge remains and gives thickness.
            cv.fill(rounded_rect({x0, y0, x1, y1}, 8), mix(c, hex(0x000000), 0.22f));
            cv.fill(rounded_rect({x0, y0, x1, y1 - 5}, 8),
                    vertical(y0, y1, {{0.0f, mix(c, hex(0xFFFFFF), 0.18f)}, {1.0f, c}}));
            for (int k = 0; k < len; ++k) {
                // Studs sit in the middle of their cells, not of the brick, so they line up from
                // row to row. The 5 taken off accounts for the dark lower edge.
                const Vec sc{static_cast<float>(col + k) * unit + unit / 2, y0 + unit / 2 - 5};
                cv.fill(circle({sc.x + 2, sc.y + 4}, 17), mix(c, hex(0x000000), 0.25f), 0.8f, 2.0f);
                cv.fill(circle(sc, 17), radial({sc.x - 6, sc.y - 6}, 26,
                                               {{0.0f, mix(c, hex(0xFFFFFF), 0.45f)}, {1.0f, c}}));
                cv.fill(ring(sc, 12, 2.2f), hex(0xFFFFFF), 0.25f);
            }
            col += len;
        }
    }
}

// ---- Scenes: pack "Starter Ocean" ----

void ocean_sunset(Canvas& cv) {
    const float horizon = 300;
    cv.cover(vertical(0, horizon,
                      {{0.0f, hex(0x6A4C9C)}, {0.45f, hex(0xFF7E6B)}, {1.0f, hex(0xFFD89A)}}));
    // The sun is centred on the horizon, and the sea painted afterwards hides its lower half.
    sun(cv, {256, horizon}, 84, hex(0xFFF2B0), hex(0xFFA64D), 2.8f);
    // Each entry is a cloud streak from a to b at height y. Only the first names the tuple type;
    // the others take it from there.
    for (const auto& [a, b, y] : {std::tuple{40.0f, 210.0f, 120.0f},
                                  {300.0f, 470.0f, 90.0f},
                                  {140.0f, 330.0f, 190.0f},
                                  {360.0f, 500.0f, 230.0f}}) {
        cv.fill(capsule({a, y}, {b, y}, 7), hex(0xFFB3A0), 0.7f, 2.0f);
    }
    sea_rows(cv, horizon, 10, hex(0x5B4D9A), hex(0x1F3A78), hex(0xFFB38A), 150);
    for (int i = 0; i < 9; ++i) {
        const float y = horizon + 10 + 20 * static_cast<float>(i);
        // The sun's path on the water narrows and fades towards the viewer: half its width goes
        // from 70 at the first bar to about 32 at the last, with the sine making the edges uneven,
        // and the opacity falls from 0.75 to 0.35.
        const float half = 70 - 6 * static_cast<float>(i) + 10 * std::sin(static_cast<float>(i));
        cv.fill(capsule({256 - half, y}, {256 + half, y}, 2.5f), hex(0xFFD27A),
                0.75f - 0.05f * static_cast<float>(i));
    }
    seagull(cv, {120, 170}, 1.4f, hex(0x3B2A4E));
    seagull(cv, {170, 140}, 1.0f, hex(0x3B2A4E));
    seagull(cv, {400, 160}, 1.2f, hex(0x3B2A4E));
}

// Branching coral: a trunk with round-tipped side branches.
void coral(Canvas& cv, Vec foot, float s, Rgb color) {
    cv.fill(capsule(foot, {foot.x, foot.y - 90 * s}, 9 * s), color);
    // Each entry holds the start and end of a branch as x, y offsets from the foot, before
    // scaling. The third and fourth start where the first and second end, so moving one of those
    // ends means moving its continuation.
    const float branches[][4] = {{0, -30, -34, -70},
                                 {0, -46, 30, -84},
                                 {-34, -70, -44, -100},
                                 {30, -84, 38, -112},
                                 {0, -90, -8, -122}};
    for (const auto& b : branches) {
        cv.fill(capsule({foot.x + b[0] * s, foot.y + b[1] * s},
                        {foot.x + b[2] * s, foot.y + b[3] * s}, 7 * s),
                color);
    }
}

void coral_reef(Canvas& cv) {
    cv.cover(
        vertical(0, 512, {{0.0f, hex(0x5ED8EC)}, {0.5f, hex(0x2A9BD0)}, {1.0f, hex(0x14609E)}}));
    for (int i = 0; i < 5; ++i) {
        const float x = 40 + 110 * static_cast<float>(i);
        // Slanted shafts of light, 40 pixels wide at the top and 70 at the bottom. They start
        // above the picture so that the soft edge does not show there.
        cv.fill(polygon({{x, -10}, {x + 40, -10}, {x - 40, 512}, {x - 110, 512}}), hex(0xFFFFFF),
                0.1f, 30.0f);
    }
    Dice dice(99);
    for (int i = 0; i < 18; ++i) {
        bubble(cv, {dice.range(20, kW - 20), dice.range(20, 420)}, dice.range(3, 11));
    }
    cv.fill(hill(448, 12, 80, 0.5f, 5, 31, 1.0f),
            vertical(430, 512, {{0.0f, hex(0xF6DDA0)}, {1.0f, hex(0xE4BE78)}}));
    coral(cv, {80, 470}, 1.1f, hex(0xFF6F91));
    coral(cv, {430, 476}, 0.9f, hex(0xFFA24D));
    // Swaying kelp ribbons: the stalks first, then a light vein along each.
    for (const auto& [width, offset, color] :
         {std::tuple{8.0f, 0.0f, hex(0x3FB56A)}, {2.5f, -2.0f, hex(0x7BD88F)}}) {
        // All three stalks are finished before the second pass adds the veins, so no stalk can
        // cover a neighbour's vein.
        for (int k = 0; k < 3; ++k) {
            const float x0 = 170 + 26 * static_cast<float>(k) + offset;
            for (int i = 0; i < 12; ++i) {
                const float y = 480 - 16 * static_cast<float>(i);
                const float phase = static_cast<float>(k);
                const float sway = 10 * std::sin(static_cast<float>(i) * 0.7f + phase);
                // The end of one piece is computed just as the start of the next, with i + 1 in
                // place of i, so the twelve pieces form one unbroken ribbon from y = 480 up to
                // 288. The phase makes each ribbon bend differently.
                const float next = 10 * std::sin(static_cast<float>(i + 1) * 0.7f + phase);
                cv.fill(capsule({x0 + sway, y}, {x0 + next, y - 16}, width), color);
            }
        }
    }
    // A fan-ribbed clam shell.
    const Shape shell = intersect(ellipse({300, 484}, 36, 30), rect({250, 440, 350, 484}));
    cv.fill(shell, hex(0xB28CFF));
    for (int i = 0; i < 5; ++i) {
        // Five ribs from 0.2 pi to 0.8 pi, or 36 to 144 degrees, spread evenly about the vertical.
        // They are longer than the shell is high, and the intersection trims them to its rim.
        const float a = kPi * (0.2f + 0.15f * static_cast<float>(i));
        cv.fill(intersect(shell, capsule({300, 484},
                                         {300 - 40 * std::cos(a), 484 - 40 * std::sin(a)}, 1.5f)),
                hex(0x8A66D8));
    }
    cv.fill(rounded_rect({280, 480, 320, 490}, 5), hex(0x8A66D8));
    cv.fill(star({356, 486}, 20, 9, 5, 0.3f), hex(0xFF8A3D));
    cv.fill(star({356, 486}, 8, 4, 5, 0.3f), hex(0xFFC27A));
    fish(cv, {150, 150}, 1.3f, false, hex(0xFF8A2A), hex(0xFF6A00), true);
    fish(cv, {380, 240}, 1.1f, true, hex(0xFFD93B), hex(0x4DA3FF), false);
    fish(cv, {260, 330}, 0.8f, false, hex(0xFF6FA8), hex(0xC04C8C), false);
    fish(cv, {430, 110}, 0.7f, true, hex(0x7ED67A), hex(0x3FA047), true);
}

void lighthouse_bay(Canvas& cv) {
    const float horizon = 300;
    cv.cover(vertical(0, horizon, {{0.0f, hex(0x4FAAF0)}, {1.0f, hex(0xCFEEFF)}}));
    sun(cv, {420, 80}, 34, hex(0xFFF3A0), hex(0xFFC83C), 3.6f);
    cloud(cv, {110, 90}, 0.7f);
    cloud(cv, {300, 150}, 0.45f, 0.9f);
    sea_rows(cv, horizon, 9, hex(0x7CCCF0), hex(0x1F7CC0), hex(0xFFFFFF), 120);
    // Rocky island.
    cv.fill(ellipse({150, 372}, 130, 46), hex(0x8C7A6B));
    cv.fill(ellipse({120, 356}, 90, 26), hex(0x6BBF59));
    cv.fill(ellipse({260, 384}, 40, 20), hex(0x7A6A5C));
    // Tapered striped tower with a glowing lamp room.
    const Shape tower = polygon({{132, 346}, {184, 346}, {174, 168}, {142, 168}});
    cv.fill(tower, hex(0xFFFFFF));
    // Stripes start at 184, 232, 280 and 328. The rectangles are wider than the tower, so the
    // intersection gives them its taper and cuts the last one at 346.
    for (float y = 184; y < 346; y += 48) {
        cv.fill(intersect(tower, rect({100, y, 220, y + 24})), hex(0xE2483D));
    }
    cv.fill(rounded_rect({136, 162, 180, 170}, 2), hex(0x3A3A4A));
    // Over the tower but under the lamp room, so the light washes the top of the wall and the lamp
    // stays bright.
    cv.glow({158, 146}, 90, hex(0xFFF1A0), 0.5f);
    cv.fill(rect({144, 132, 172, 162}), hex(0xFFE680));
    cv.fill(rect({150, 132, 152, 162}), hex(0x3A3A4A));
    cv.fill(rect({164, 132, 166, 162}), hex(0x3A3A4A));
    cv.fill(polygon({{138, 134}, {178, 134}, {158, 110}}), hex(0xE2483D));
    cv.fill(rounded_rect({150, 316, 166, 346}, 7), hex(0x7A4A2A));
    sailboat(cv, {380, 400}, 0.9f, hex(0xFF6B4A), hex(0xFFFFFF));
    seagull(cv, {260, 90}, 1.2f, hex(0x35506E));
    seagull(cv, {300, 70}, 0.9f, hex(0x35506E));
}

void sailing_day(Canvas& cv) {
    const float horizon = 270;
    cv.cover(vertical(0, horizon, {{0.0f, hex(0x3E9DEB)}, {1.0f, hex(0xBFE7FF)}}));
    sun(cv, {90, 90}, 40, hex(0xFFF3A0), hex(0xFFC23B), 3.4f);
    cloud(cv, {330, 80}, 0.9f);
    cloud(cv, {470, 170}, 0.5f, 0.9f);
    cv.fill(hill(horizon, 14, 60, 1.0f), hex(0x8ACB8A), 1.0f, 1.5f);
    // Plain water fills the strip between the horizon and the first wave row, which begins 30
    // pixels lower.
    cv.fill(rect({0, horizon, kW, kW}), hex(0x5CC0EA));
    sailboat(cv, {380, 300}, 0.6f, hex(0x4DA3FF), hex(0xFFE156));
    // Every sea_rows call fills down to the bottom of the picture, so a boat must be painted after
    // the water behind it and before the water in front. The first hull reaches 300 + 16 * 0.6 =
    // 309.6, and these rows, starting near 300, cover its lower part.
    sea_rows(cv, horizon + 30, 4, hex(0x58BAE8), hex(0x3A9ED8), hex(0xFFFFFF), 90);
    sailboat(cv, {140, 360}, 0.9f, hex(0xE2483D), hex(0xFFFFFF));
    sea_rows(cv, horizon + 110, 3, hex(0x3296D2), hex(0x237FC0), hex(0xFFFFFF), 110);
    sailboat(cv, {330, 450}, 1.2f, hex(0xFFB84D), hex(0xFF6B8B));
    sea_rows(cv, horizon + 195, 2, hex(0x1E70B4), hex(0x1A62A4), hex(0xFFFFFF), 140);
    seagull(cv, {220, 150}, 1.3f, hex(0x35506E));
    seagull(cv, {260, 176}, 0.9f, hex(0x35506E));
}

// ---- Packs ----

struct Scene {
    const char* file;
    // The painter receives a new canvas and is expected to cover all of it.
    void (*paint)(Canvas&);
};

struct Pack {
    // Used as the directory name exactly as written, spaces included.
    const char* folder;
    std::vector<Scene> scenes;
};

// The one place that ties a scene function to its file; a new scene must be listed here to be
// painted.
std::vector<Pack> packs() {
    return {
        {"default",
         {{"meadow_morning.png", meadow_morning},
          {"starry_night.png", starry_night},
          {"snowy_mountain.png", snowy_mountain},
          {"desert_dunes.png", desert_dunes},
          {"rainbow_lake.png", rainbow_lake},
          {"balloon_sky.png", balloon_sky},
          {"city_dusk.png", city_dusk},
          {"candy_bricks.png", candy_bricks}}},
        {"Starter Ocean",
         {{"ocean_sunset.png", ocean_sunset},
          {"coral_reef.png", coral_reef},
          {"lighthouse_bay.png", lighthouse_bay},
          {"sailing_day.png", sailing_day}}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    // The macro has to expand to a string literal, since it is joined to the path by placing the
    // two literals side by side.
    const std::filesystem::path out = argc > 1 ? argv[1] : MARBLETON_SOURCE_DIR "/image_packs";
    bool ok = true;
    for (const Pack& pack : packs()) {
        const std::filesystem::path folder = out / pack.folder;
        // Creates missing parents too and accepts a folder that already exists; other failures
        // throw and end the run.
        std::filesystem::create_directories(folder);
        for (const Scene& scene : pack.scenes) {
            Canvas canvas(kSize);
            scene.paint(canvas);
            const std::filesystem::path path = folder / scene.file;
            // A failed save is reported and remembered, but the remaining pictures are still
            // tried; the exit code is then 1.
            if (mb::save_png(canvas.to_image(), path)) {
                std::printf("wrote %s\n", path.c_str());
            } else {
                std::fprintf(stderr, "could not write %s\n", path.c_str());
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
