#pragma once
// An axis-aligned rectangle in pixels (origin top-left, y down). contains() is half-open so
// that two controls sharing an edge never both claim a point.

#include <algorithm>

#include <glm/vec2.hpp>

namespace mb {

struct Rect {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 end() const { return position + size; }
    bool empty() const { return size.x <= 0.0f || size.y <= 0.0f; }
    bool contains(glm::vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    Rect intersection(const Rect& other) const {
        const glm::vec2 lo(std::max(position.x, other.position.x),
                           std::max(position.y, other.position.y));
        const glm::vec2 hi(std::min(end().x, other.end().x), std::min(end().y, other.end().y));
        return {lo, glm::vec2(std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y))};
    }
    bool intersects(const Rect& other) const { return !intersection(other).empty(); }
    // Moves each edge inward by the given amounts; never turns negative.
    Rect inset(float left, float top, float right, float bottom) const {
        return {position + glm::vec2(left, top), glm::vec2(std::max(0.0f, size.x - left - right),
                                                           std::max(0.0f, size.y - top - bottom))};
    }
};

}  // namespace mb
