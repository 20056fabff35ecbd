#pragma once
// GLSL ES sources of the 2D pass (the version and precision lines are added by GlProgram).
// Three programs over one vertex stage: rounded rectangles from a signed distance (about one
// pixel of antialiased edge, a border band inside the edge), the flat fill of a rectangle's
// interior where that distance would change nothing, and textured quads times a tint.
// The output is premultiplied; the pass blends with (ONE, ONE_MINUS_SRC_ALPHA).

#include <string_view>

namespace mb::ui_shaders {

inline constexpr std::string_view kVertex = R"(
layout(location = 0) in vec2 a_position;  // pixels, origin top-left
layout(location = 1) in vec2 a_local;     // from the rectangle's centre, pixels
layout(location = 2) in vec2 a_half_size;
layout(location = 3) in vec4 a_params;    // corner radius, border width, 1 for an image
layout(location = 4) in vec4 a_color;     // fill, or tint of an image
layout(location = 5) in vec4 a_border;
layout(location = 6) in vec2 a_uv;
uniform vec2 u_viewport;
out vec2 v_local;
flat out vec2 v_half_size;
flat out vec4 v_params;
flat out vec4 v_color;
flat out vec4 v_border;
out vec2 v_uv;
void main() {
    v_local = a_local;
    v_half_size = a_half_size;
    v_params = a_params;
    v_color = a_color;
    v_border = a_border;
    v_uv = a_uv;
    vec2 ndc = a_position / u_viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Put before each fragment stage. The three read every input, so that their fragment stages
// take the same inputs and a software rasteriser (llvmpipe) builds one triangle-setup function
// for all three instead of one each: each costs about 6 ms to compile, on the frame that first
// draws with it. The uniform is never set, so it stays at 0 (where the GL starts every
// uniform) and what it scales changes no pixel; the compiler cannot drop the reads.
inline constexpr std::string_view kFragmentInputs = R"(
in vec2 v_local;
flat in vec2 v_half_size;
flat in vec4 v_params;
flat in vec4 v_color;
flat in vec4 v_border;
in vec2 v_uv;
uniform float u_unset;
out vec4 o_color;
void write_color(vec4 color) {
    vec4 every_input = vec4(v_local, v_uv) + v_half_size.xyxy + v_params + v_color + v_border;
    o_color = color + u_unset * every_input;
}
)";

inline constexpr std::string_view kShapeFragment = R"(
void main() {
    float radius = min(v_params.x, min(v_half_size.x, v_half_size.y));
    vec2 q = abs(v_local) - v_half_size + radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    float border_width = v_params.y;
    float in_border = border_width > 0.0 ? clamp(d + border_width + 0.5, 0.0, 1.0) : 0.0;
    vec4 fill = vec4(v_color.rgb * v_color.a, v_color.a);
    vec4 border = vec4(v_border.rgb * v_border.a, v_border.a);
    write_color(mix(fill, border, in_border) * coverage);
}
)";

inline constexpr std::string_view kFlatFragment = R"(
void main() {
    write_color(vec4(v_color.rgb * v_color.a, v_color.a));
}
)";

inline constexpr std::string_view kImageFragment = R"(
uniform sampler2D u_texture;
void main() {
    vec4 c = texture(u_texture, v_uv) * v_color;
    write_color(vec4(c.rgb * c.a, c.a));
}
)";

}  // namespace mb::ui_shaders
