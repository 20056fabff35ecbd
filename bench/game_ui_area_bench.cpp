// Where the 2D layer's pixels go: for a screen, every pixel each draw of the layer shades,
// with the quads the 2D pass makes, summed per control, and how many of them reach the
// screen. A pixel is wasted when its fragment adds nothing (alpha 0: the margin of a rounded
// shape, a glyph's empty cell) or when an opaque fragment drawn later covers it.
//
//   bench_game_ui_area_bench [width height [screen]]   (default 1080 1920)
//
// Per control for the frame bench's screen, the play HUD and the named screen of the shared
// screen list; totals for every screen of it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "platform/gfx/rect_quads.hpp"
#include "platform/ui/control.hpp"
#include "platform/ui/draw_list.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/screens.hpp"

namespace {

using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;

// One pixel that one quad shades. Coordinates have been cut to a clip that lies within the screen,
// so report indexes its screen-sized arrays with them unchecked.
struct Fragment {
    int x = 0, y = 0;
    float alpha = 0.0f;
};

// Pixel counts for one kind of draw or for the whole layer. shape, fill and image add up to
// shaded; zero, hidden and opaque exclude one another, and what they leave of shaded is
// translucent and visible.
struct Tally {
    double shaded = 0, zero = 0, hidden = 0, opaque = 0, quads = 0;
    double shape = 0, fill = 0, image = 0;
    std::string what;
};

std::string class_of(const mb::Control& c) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below; on failure it gives
    // null, which free accepts, and the mangled name is used instead.
    char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
    std::string out = status == 0 ? name : typeid(c).name();
    std::free(name);
    const auto colon = out.rfind("::");
    // Namespaces are dropped to keep the rows short: "a::b::C" becomes "C".
    return colon == std::string::npos ? out : out.substr(colon + 2);
}

struct Owner {
    mb::Rect rect;
    std::string path;
    int depth = 0;
};

// Walks the tree parent first, giving each control a path built from its ancestors' paths. A
// control that is hidden or queued for deletion is left out with its whole subtree, so it can own
// no draw.
void collect(const mb::Control& c, const std::string& path, int depth, std::vector<Owner>& out) {
    if (!c.visible || c.is_queued_for_deletion()) return;
    const std::string mine =
        path + "/" + (c.name.empty() ? class_of(c) : c.name) + "(" + class_of(c) + ")";
    out.push_back({c.get_global_rect(), mine, depth});
    for (const auto& child : c.children()) collect(*child, mine, depth + 1, out);
}

// The deepest control whose rect matches (rects) or holds the centre (glyphs).
std::string owner_of(const std::vector<Owner>& owners, glm::vec2 pos, glm::vec2 size, bool exact) {
    // Equal depths go to the control met later in the walk, because the comparison below is >=.
    // When a parent and its child have the same rect, the child wins by depth.
    const Owner* best = nullptr;
    for (const Owner& o : owners) {
        const bool fits = exact ? (std::abs(o.rect.position.x - pos.x) < 0.01f &&
                                   std::abs(o.rect.position.y - pos.y) < 0.01f &&
                                   std::abs(o.rect.size.x - size.x) < 0.01f &&
                                   std::abs(o.rect.size.y - size.y) < 0.01f)
                                : o.rect.contains(pos + size * 0.5f);
        if (fits && (!best || o.depth >= best->depth)) best = &o;
    }
    // A rect drawn inset from its control matches nothing exactly and is listed under "?".
    return best ? best->path : std::string("?");
}

// Alpha at point p from the signed distance d to the rounded outline, negative inside. For a
// 100x40 rect of radius 10, the centre gives q = (-40, -10) and d = -20, so coverage is 1. The
// corner pixel, 49.5 and 19.5 from the centre, gives q = (9.5, 9.5) and d of about 3.4, so
// coverage is 0: a wasted margin pixel.
float shape_alpha(const mb::DrawRect& r, glm::vec2 p) {
    const glm::vec2 half = r.size * 0.5f;
    const glm::vec2 local = p - (r.position + half);
    // A radius beyond half the shorter side would break the distance formula, so it is capped
    // there, which makes a pill or a circle.
    const float radius = std::min(std::max(r.corner_radius, 0.0f), std::min(half.x, half.y));
    const glm::vec2 q = glm::abs(local) - half + radius;
    const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
    const bool has_border = r.border_width > 0.0f && r.border_color.w > 0.0f;
    // Rises from 0 to 1 over one pixel around the border's inner edge, where d equals minus the
    // border width; the return value blends fill and border alpha by it.
    const float in_border = has_border ? std::clamp(d + r.border_width + 0.5f, 0.0f, 1.0f) : 0.0f;
    return (r.fill.w * (1.0f - in_border) + r.border_color.w * in_border) * coverage;
}

// The fragments of one draw, or of one part of it: a filled rect gives a rim layer and then an
// interior layer. Layers are kept in drawing order, which the hiding pass in report depends on.
struct Layer {
    std::vector<Fragment> fragments;
    int kind = 0;  // 0 shape, 1 fill, 2 image
    std::string owner;
    std::string what;
};

// Pixel bounds with x1 and y1 exclusive; equal bounds mean that nothing is drawn.
struct Clip {
    int x0, y0, x1, y1;
};

// Appends a fragment for each pixel whose centre the quad holds, within the clip. A quad from x
// 10.3 to 12.6 gives ceil(9.8) = 10 up to ceil(12.1) = 13, so pixels 10, 11 and 12. Quads that
// share an edge round it alike, so no pixel on the seam is counted twice.
void add_quad(Layer& layer, glm::vec2 min, glm::vec2 max, const Clip& clip,
              const std::function<float(glm::vec2)>& alpha) {
    // Pixel centres inside the quad (the rasteriser's top-left rule, near enough).
    const int x0 = std::max(clip.x0, static_cast<int>(std::ceil(min.x - 0.5f)));
    const int y0 = std::max(clip.y0, static_cast<int>(std::ceil(min.y - 0.5f)));
    const int x1 = std::min(clip.x1, static_cast<int>(std::ceil(max.x - 0.5f)));
    const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(max.y - 0.5f)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            layer.fragments.push_back(
                {x, y, alpha({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})});
        }
    }
}

// Replays the layer's draw list on the CPU: commands become layers of fragments, the layers are
// walked from the top down to find what is hidden, and the sums are printed as multiples of the
// screen's area. With detail, a table per owner and draw follows.
void report(const char* title, GameHarness& h, glm::ivec2 size, bool detail) {
    mb::DrawList list;
    h.platform().ui().draw(list);
    std::vector<Owner> owners;
    collect(h.platform().ui().root(), "", 0, owners);
    std::vector<Layer> layers;
    std::vector<Clip> clips;
    // The innermost clip, or the whole screen when none is open. Pushed clips are already cut to
    // their outer one, so the last entry is enough.
    auto clip = [&] { return clips.empty() ? Clip{0, 0, size.x, size.y} : clips.back(); };
    for (const mb::DrawCommand& command : list.commands) {
        if (const auto* r = std::get_if<mb::DrawRect>(&command)) {
            const bool has_border = r->border_width > 0.0f && r->border_color.w > 0.0f;
            // An empty rect, or one with neither visible fill nor visible border, would add no
            // visible pixel and is not counted.
            if (r->size.x <= 0 || r->size.y <= 0 || (r->fill.w <= 0 && !has_border)) continue;
            char what[160];
            std::snprintf(what, sizeof what, "%4.0fx%-4.0f fill a%.2f r%.0f b%.0f a%.2f", r->size.x,
                          r->size.y, r->fill.w, r->corner_radius, r->border_width,
                          r->border_color.w);
            const std::string owner = owner_of(owners, r->position, r->size, true);
            const mb::RectQuads quads = mb::rect_quads(
                r->position, r->size, std::max(r->corner_radius, 0.0f),
                has_border ? r->border_width : 0.0f, {0.0f, static_cast<float>(size.y % 4)});
            // The pointer refers into list.commands, which stays unchanged while the layers are
            // built.
            auto sa = [r](glm::vec2 p) { return shape_alpha(*r, p); };
            Layer shape{{}, 0, owner, what};
            for (std::size_t i = 0; i < quads.rim_count; ++i) {
                add_quad(shape, quads.rim[i].min, quads.rim[i].max, clip(), sa);
            }
            layers.push_back(std::move(shape));
            // Interior quads lie clear of border and corners, so their alpha is the plain fill
            // alpha. A rect with only a border gets no such layer.
            if (r->fill.w > 0) {
                Layer fill{{}, 1, owner, what};
                const float a = r->fill.w;
                for (std::size_t i = 0; i < quads.interior_count; ++i) {
                    add_quad(fill, quads.interior[i].min, quads.interior[i].max, clip(),
                             [a](glm::vec2) { return a; });
                }
                layers.push_back(std::move(fill));
            }
        } else if (const auto* im = std::get_if<mb::DrawImage>(&command)) {
            if (!im->texture || im->size.x <= 0 || im->size.y <= 0) continue;
            const mb::Image& image = im->texture->image();
            const float tint = im->tint.w;
            const glm::vec2 pos = im->position, sz = im->size, uv0 = im->uv_min, uv1 = im->uv_max;
            // Alpha of the nearest texel times the tint. With uv from 0 to 1, a 64 wide quad at x
            // 100 and a 32 wide image, the pixel centre 110.5 gives uv 0.164 and texel 5. The
            // clamp keeps uv 1 on the last texel.
            auto ta = [&image, tint, pos, sz, uv0, uv1](glm::vec2 p) {
                const glm::vec2 uv = uv0 + (uv1 - uv0) * ((p - pos) / sz);
                const int tx = std::clamp(static_cast<int>(uv.x * static_cast<float>(image.width)),
                                          0, image.width - 1);
                const int ty = std::clamp(static_cast<int>(uv.y * static_cast<float>(image.height)),
                                          0, image.height - 1);
                return image.pixel(tx, ty)[3] / 255.0f * tint;
            };
            char what[160];
            std::snprintf(what, sizeof what, "image %4.0fx%-4.0f %dx%d", sz.x, sz.y, image.width,
                          image.height);
            // Draws from an image as wide as the font atlas share the label "text", so that a
            // control's glyphs sum into one row instead of one per glyph size.
            const bool glyph = image.width == h.platform().ui().font().atlas_texture()->width();
            Layer layer{{}, 2, owner_of(owners, pos, sz, false), glyph ? "text" : what};
            add_quad(layer, pos, pos + sz, clip(), ta);
            layers.push_back(std::move(layer));
        } else if (const auto* push = std::get_if<mb::DrawClipPush>(&command)) {
            const Clip outer = clip();
            Clip c{static_cast<int>(std::lround(push->position.x)),
                   static_cast<int>(std::lround(push->position.y)),
                   static_cast<int>(std::lround(push->position.x + push->size.x)),
                   static_cast<int>(std::lround(push->position.y + push->size.y))};
            // Cuts the new clip to the outer one. x0 and y0 must be settled first, since the far
            // edges are held at or above them: 120 to 150 inside 0 to 100 becomes 120 to 120,
            // which is empty rather than negative.
            c.x0 = std::max(c.x0, outer.x0);
            c.y0 = std::max(c.y0, outer.y0);
            c.x1 = std::max(std::min(c.x1, outer.x1), c.x0);
            c.y1 = std::max(std::min(c.y1, outer.y1), c.y0);
            clips.push_back(c);
        } else if (!clips.empty()) {
            // Any other command closes the innermost clip; with none open it is ignored.
            clips.pop_back();
        }
    }
    // From the top down: a fragment under an opaque one is hidden.
    std::vector<char> covered(static_cast<std::size_t>(size.x) * size.y, 0);
    // Counts the fragments that contribute to each pixel, leaving out hidden ones and those of
    // alpha 0.
    std::vector<unsigned char> layers_at(static_cast<std::size_t>(size.x) * size.y, 0);
    std::map<std::string, Tally> per_owner;
    Tally total;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        // Draws with the same owner and description share one tally, so repeated draws show as one
        // row.
        Tally& t = per_owner[it->owner + "  " + it->what];
        t.what = it->what;
        for (const Fragment& f : it->fragments) {
            char& c = covered[static_cast<std::size_t>(f.y) * size.x + f.x];
            for (Tally* tally : {&t, &total}) {
                ++tally->shaded;
                (it->kind == 0 ? tally->shape : it->kind == 1 ? tally->fill : tally->image)++;
                // Tested first, so a transparent fragment under an opaque one counts as hidden and
                // not as alpha 0.
                if (c) {
                    ++tally->hidden;
                } else if (f.alpha <= 0.0f) {
                    ++tally->zero;
                } else if (f.alpha >= 1.0f) {
                    ++tally->opaque;
                }
            }
            // Counted before the pixel is marked covered, or the opaque fragment itself would be
            // missed. Both updates wait until the two tallies have seen the same state.
            if (!c && f.alpha > 0.0f) ++layers_at[static_cast<std::size_t>(f.y) * size.x + f.x];
            if (!c && f.alpha >= 1.0f) c = 1;
        }
    }
    const double screen = static_cast<double>(size.x) * size.y;
    std::printf(
        "%s at %dx%d: %zu commands, shaded %.3f screens (shapes %.3f, fills %.3f, images %.3f); "
        "alpha 0 %.3f, hidden %.3f, opaque %.3f\n",
        title, size.x, size.y, list.commands.size(), total.shaded / screen, total.shape / screen,
        total.fill / screen, total.image / screen, total.zero / screen, total.hidden / screen,
        total.opaque / screen);
    double touched = 0, extra = 0;
    for (const unsigned char n : layers_at) {
        // A pixel with three contributing fragments adds 1 to touched and 2 to extra.
        touched += n > 0 ? 1 : 0;
        extra += n > 1 ? n - 1 : 0;
    }
    std::printf("  pixels with a visible 2D fragment %.3f screens; fragments over another %.3f\n",
                touched / screen, extra / screen);
    if (!detail) return;
    std::vector<std::pair<std::string, Tally>> rows(per_owner.begin(), per_owner.end());
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.second.shaded > b.second.shaded; });
    std::printf("  %9s %7s %7s %7s %7s  %s\n", "shaded", "shape", "alpha0", "hidden", "opaque",
                "owner / draw");
    for (const auto& [key, t] : rows) {
        // Rows under 0.2% of the screen are left out: at 1080x1920, those below about 4147 pixels.
        if (t.shaded < screen * 0.002) continue;
        std::printf("  %9.0f %7.0f %7.0f %7.0f %7.0f  %s\n", t.shaded, t.shape, t.zero, t.hidden,
                    t.opaque, key.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    HarnessOptions options;
    // Width and height count only as a pair; a single argument leaves the default size.
    options.size =
        argc > 2 ? glm::ivec2{std::atoi(argv[1]), std::atoi(argv[2])} : glm::ivec2{1080, 1920};
    options.resource_dir = MARBLETON_SOURCE_DIR;
    {
        GameHarness h(options);
        // The level has to be listed as completed before it starts for this report to show it
        // finished; the next block starts the same level without the entry.
        h.game().completed_level_ids.push_back("11");
        h.game()._start_level(11);
        h.step_frame();
        report("finished city_block (the frame bench's)", h, options.size, true);
    }
    {
        GameHarness h(options);
        h.game()._start_level(11, true);
        h.step_frame();
        marbleton::testing::settle(h);
        report("city_block mid-build (play HUD)", h, options.size, true);
    }
    for (const auto& screen : marbleton::testing::every_screen()) {
        // A new game for each screen, so that nothing opened for one shows up in the next.
        GameHarness h(options);
        screen.open(h);
        marbleton::testing::settle(h);
        // The table needs an exact match with the third argument; the other screens print their
        // totals only.
        report(screen.name.c_str(), h, options.size, argc > 3 && screen.name == argv[3]);
    }
    return 0;
}
