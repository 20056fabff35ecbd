#pragma once
// CPU painter for the generated level pictures: shapes are signed distance functions in pixel
// units, filled with a one-pixel smoothstep edge so every silhouette is anti-aliased. Paint is
// blended in floating point and rounded once at the end, which keeps gradients free of the
// banding that repeated 8-bit blending would add. Header-only because every tools/*.cpp is
// its own executable.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/base/image.hpp"

namespace pics {

constexpr float kPi = 3.14159265358979f;

struct Vec {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, float s) {
    return {a.x * s, a.y * s};
}
inline float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(Vec a) {
    return std::sqrt(dot(a, a));
}

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// 0xRRGGBB, as designers write colours.
constexpr Rgb hex(std::uint32_t v) {
    return {static_cast<float>((v >> 16) & 0xff) / 255.0f,
            static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f};
}

inline float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
inline Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A colour ramp: stops at positions 0..1 in increasing order, interpolated smoothly.
struct Stop {
    float at;
    Rgb color;
};
inline Rgb ramp(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().at) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const float span = stops[i].at - stops[i - 1].at;
            const float local = span > 0.0f ? (t - stops[i - 1].at) / span : 1.0f;
            return mix(stops[i - 1].color, stops[i].color, smoothstep(0.0f, 1.0f, local));
        }
    }
    return stops.back().color;
}

// Colour as a function of the pixel centre.
using Paint = std::function<Rgb(Vec)>;

inline Paint solid(Rgb c) {
    return [c](Vec) { return c; };
}
// Top-to-bottom ramp between two rows.
inline Paint vertical(float y0, float y1, std::vector<Stop> stops) {
    return [=](Vec p) { return ramp(stops, (p.y - y0) / (y1 - y0)); };
}
// Ramp from a centre outwards.
inline Paint radial(Vec c, float radius, std::vector<Stop> stops) {
    return [=](Vec p) { return ramp(stops, length(p - c) / radius); };
}

// Pixel bounds a shape may touch; fills only visit these pixels.
struct Box {
    float x0, y0, x1, y1;
};
inline Box grow(Box b, float d) {
    return {b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d};
}

// A region: negative distance inside, positive outside, in pixels.
struct Shape {
    Box box;
    std::function<float(Vec)> distance;
};

inline Shape circle(Vec c, float r) {
    return {grow({c.x, c.y, c.x, c.y}, r), [=](Vec p) { return length(p - c) - r; }};
}

// Close-to-exact ellipse distance (gradient-scaled), good for the edge band the fill needs.
inline Shape ellipse(Vec c, float rx, float ry) {
    return {{c.x - rx, c.y - ry, c.x + rx, c.y + ry}, [=](Vec p) {
                const Vec q = p - c;
                const float k0 = length({q.x / rx, q.y / ry});
                const float k1 = length({q.x / (rx * rx), q.y / (ry * ry)});
                return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min(rx, ry);
            }};
}

inline Shape rounded_rect(Box b, float radius) {
    const Vec c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    const Vec half{(b.x1 - b.x0) * 0.5f - radius, (b.y1 - b.y0) * 0.5f - radius};
    return {b, [=](Vec p) {
                const Vec q{std::abs(p.x - c.x) - half.x, std::abs(p.y - c.y) - half.y};
                const Vec outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
                return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            }};
}
inline Shape rect(Box b) {
    return rounded_rect(b, 0.0f);
}

// Round-ended stroke from a to b.
inline Shape capsule(Vec a, Vec b, float r) {
    const Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return {grow(box, r), [=](Vec p) {
                const Vec pa = p - a;
                const Vec ba = b - a;
                const float h = clamp01(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f));
                return length(pa - ba * h) - r;
            }};
}

// Any simple polygon, convex or not.
inline Shape polygon(std::vector<Vec> v) {
    Box box{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const Vec& p : v) {
        box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
               std::max(box.y1, p.y)};
    }
    return {box, [v = std::move(v)](Vec p) {
                float d = dot(p - v[0], p - v[0]);
                float s = 1.0f;
                for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    const Vec e = v[j] - v[i];
                    const Vec w = p - v[i];
                    const Vec b = w - e * clamp01(dot(w, e) / dot(e, e));
                    d = std::min(d, dot(b, b));
                    const bool c1 = p.y >= v[i].y;
                    const bool c2 = p.y < v[j].y;
                    const bool c3 = e.x * w.y > e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            }};
}
inline Shape triangle(Vec a, Vec b, Vec c) {
    return polygon({a, b, c});
}

// A star with the given number of points, the first pointing up (turned by `turn` radians).
inline Shape star(Vec c, float outer, float inner, int points = 5, float turn = 0.0f) {
    std::vector<Vec> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a =
            turn - kPi / 2.0f + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return polygon(std::move(v));
}

// Everything below the curve y = top(x) down to `bottom`, across x0..x1. The height difference
// is divided by the slope so steep curves keep a one-pixel edge.
inline Shape below_curve(std::function<float(float)> top, float x0, float x1, float bottom) {
    float highest = bottom;
    for (float x = x0; x <= x1; x += 1.0f) highest = std::min(highest, top(x));
    return {{x0, highest - 2.0f, x1, bottom}, [top = std::move(top)](Vec p) {
                const float h = top(p.x);
                const float slope = (top(p.x + 0.5f) - top(p.x - 0.5f));
                return (h - p.y) / std::sqrt(1.0f + slope * slope);
            }};
}

// A band of sine waves: the sea below a wavy crest line.
inline Shape wave_band(float base_y, float amplitude, float wavelength, float phase, float x0,
                       float x1, float bottom) {
    return below_curve(
        [=](float x) { return base_y + amplitude * std::sin(2.0f * kPi * x / wavelength + phase); },
        x0, x1, bottom);
}

// A ring of the given radius and thickness around c.
inline Shape ring(Vec c, float radius, float thickness) {
    return {grow({c.x, c.y, c.x, c.y}, radius + thickness * 0.5f),
            [=](Vec p) { return std::abs(length(p - c) - radius) - thickness * 0.5f; }};
}

inline Shape unite(Shape a, Shape b) {
    const Box box{std::min(a.box.x0, b.box.x0), std::min(a.box.y0, b.box.y0),
                  std::max(a.box.x1, b.box.x1), std::max(a.box.y1, b.box.y1)};
    return {box, [a = std::move(a.distance), b = std::move(b.distance)](Vec p) {
                return std::min(a(p), b(p));
            }};
}
inline Shape subtract(Shape a, Shape cut) {
    return {a.box, [a = std::move(a.distance), b = std::move(cut.distance)](Vec p) {
                return std::max(a(p), -b(p));
            }};
}
inline Shape intersect(Shape a, Shape b) {
    const Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0),
                  std::min(a.box.x1, b.box.x1), std::min(a.box.y1, b.box.y1)};
    return {box, [a = std::move(a.distance), b = std::move(b.distance)](Vec p) {
                return std::max(a(p), b(p));
            }};
}
inline Shape unite_all(std::vector<Shape> shapes) {
    Shape out = std::move(shapes.front());
    for (std::size_t i = 1; i < shapes.size(); ++i) out = unite(std::move(out), shapes[i]);
    return out;
}

// A square float canvas; pixel (x, y) has its centre at (x + 0.5, y + 0.5).
class Canvas {
  public:
    explicit Canvas(int size) : size_(size), px_(static_cast<std::size_t>(size) * size) {}

    int size() const { return size_; }
    float extent() const { return static_cast<float>(size_); }

    // Paints every pixel, as the first layer of a picture.
    void cover(const Paint& paint) {
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) at(x, y) = paint(centre(x, y));
        }
    }

    // Blends paint into the shape with a 1px anti-aliased edge; `soften` widens the edge for
    // hazy silhouettes (distant hills, glows).
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f, float soften = 1.0f) {
        const Box b = grow(shape.box, soften + 1.0f);
        const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)));
        const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
        const int x1 = std::min(size_ - 1, static_cast<int>(std::ceil(b.x1)));
        const int y1 = std::min(size_ - 1, static_cast<int>(std::ceil(b.y1)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Vec p = centre(x, y);
                const float d = shape.distance(p);
                const float coverage = smoothstep(soften * 0.5f, -soften * 0.5f, d);
                if (coverage <= 0.0f) continue;
                Rgb& dst = at(x, y);
                dst = mix(dst, paint(p), coverage * opacity);
            }
        }
    }
    void fill(const Shape& shape, Rgb color, float opacity = 1.0f, float soften = 1.0f) {
        fill(shape, solid(color), opacity, soften);
    }

    // A soft round halo fading out to nothing at `radius` (sun glow, moon light).
    void glow(Vec c, float radius, Rgb color, float strength) {
        const Box b = grow({c.x, c.y, c.x, c.y}, radius);
        const int x0 = std::max(0, static_cast<int>(b.x0));
        const int y0 = std::max(0, static_cast<int>(b.y0));
        const int x1 = std::min(size_ - 1, static_cast<int>(b.x1));
        const int y1 = std::min(size_ - 1, static_cast<int>(b.y1));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float t = 1.0f - clamp01(length(centre(x, y) - c) / radius);
                Rgb& dst = at(x, y);
                dst = mix(dst, color, strength * t * t);
            }
        }
    }

    // Mirrors the rows above `axis` into rows axis..bottom, as a still-water reflection with
    // gentle ripples, mixed with the water colour by `opacity`.
    void reflect(float axis, float bottom, float opacity, float ripple) {
        const int y0 = static_cast<int>(axis);
        const int y1 = std::min(size_ - 1, static_cast<int>(bottom));
        std::vector<Rgb> copy = px_;
        for (int y = y0; y <= y1; ++y) {
            const float depth = static_cast<float>(y) - axis;
            const int sy = std::clamp(static_cast<int>(axis - depth), 0, size_ - 1);
            const float shift = ripple * std::sin(depth * 0.35f) * (0.4f + depth / extent());
            for (int x = 0; x < size_; ++x) {
                const int sx = std::clamp(x + static_cast<int>(std::lround(shift)), 0, size_ - 1);
                Rgb& dst = at(x, y);
                const Rgb src = copy[static_cast<std::size_t>(sy) * size_ + sx];
                dst = mix(dst, src, opacity * (1.0f - 0.6f * depth / (bottom - axis)));
            }
        }
    }

    mb::Image to_image() const {
        mb::Image image(size_, size_);
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                const Rgb& c = px_[static_cast<std::size_t>(y) * size_ + x];
                std::uint8_t* out = image.pixel(x, y);
                out[0] = to_byte(c.r);
                out[1] = to_byte(c.g);
                out[2] = to_byte(c.b);
                out[3] = 255;
            }
        }
        return image;
    }

  private:
    static Vec centre(int x, int y) {
        return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
    }
    static std::uint8_t to_byte(float v) {
        return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
    }
    Rgb& at(int x, int y) { return px_[static_cast<std::size_t>(y) * size_ + x]; }

    int size_;
    std::vector<Rgb> px_;
};

}  // namespace pics
