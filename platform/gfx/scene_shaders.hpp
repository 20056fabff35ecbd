#pragma once
// GLSL ES sources of the scene pass (the version and precision lines are added by GlProgram).
// Mesh shading, lit unless UNSHADED is defined: ambient, one directional light and up to four
// omni lights with Blinn-Phong highlights, all computed per vertex; a pixel only multiplies
// in its texture and darkens the face's border. On a software rasteriser every fragment
// instruction counts: the sun's highlight, tone curve and square root per pixel were a fifth
// of a 540x960 frame on two cores, and per vertex they change no pixel of the models' views
// by more than 9 levels (box faces are flat, the highlights broad). Lighting runs in linear
// light, taken as the square of the stored colour (gamma 2); light above 0.6 is compressed
// smoothly toward 1 instead of clipped, so brightly lit faces keep their shading and their
// hue; the result goes back with a square root. Instances carry their model matrix, normal
// matrix and base colour as vertex attributes. Textured meshes have programs of their own
// (TEXTURED): llvmpipe samples the texture of a per-draw choice for every pixel, both sides
// of the choice being run.

#include <string_view>

namespace mb::scene_shaders {

// The background hands over and reads the meshes' outputs, declared alike, so that llvmpipe
// builds one triangle-setup function for both instead of one each (about 6 ms to compile, on
// the first frame). Its texture coordinates are scaled by a uniform never set, so 0 (where the
// GL starts every uniform): they change no pixel, but the compiler cannot drop them.
inline constexpr std::string_view kBackgroundVertex = R"(
uniform vec4 u_top;
uniform vec4 u_bottom;
out vec2 v_uv;
out vec4 v_color;
void main() {
    // One triangle covering the screen at the far plane, so that it fills only the pixels
    // that no opaque object covered; the colour is exact at the screen's edges.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_uv = p;  // not a constant, which the linker would fold into the fragment stage
    v_color = mix(u_bottom, u_top, (p.y + 1.0) * 0.5);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr std::string_view kBackgroundFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform float u_unset;
out vec4 o_color;
void main() { o_color = v_color + u_unset * v_uv.xyxy; }
)";

inline constexpr std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 a_model;
layout(location = 7) in vec4 a_color;
layout(location = 8) in mat3 a_normal_matrix;
uniform mat4 u_view_projection;
out vec2 v_uv;
out vec4 v_color;  // unshaded: the base colour; lit: the colour lit, as shown
#ifndef UNSHADED
uniform vec3 u_camera_position;
uniform vec3 u_ambient;
uniform vec3 u_sun_direction;  // where the light travels
uniform vec3 u_sun_color;
uniform int u_omni_count;
uniform vec3 u_omni_position[4];
uniform vec3 u_omni_color[4];
uniform float u_omni_range[4];
uniform float u_shininess;
uniform float u_specular;
uniform float u_double_sided;

const float kShoulder = 0.6;
vec3 tone_map(vec3 light) {
    vec3 over = max(light - kShoulder, 0.0);
    vec3 compressed = kShoulder + (1.0 - kShoulder) * (1.0 - exp(-over / (1.0 - kShoulder)));
    return mix(max(light, 0.0), compressed, step(kShoulder, light));
}

// As OmniLight3D::attenuation_at.
float falloff(float distance, float range) {
    float x = min(distance / range, 1.0);
    float window = 1.0 - x * x * x * x;
    return window * window / max(distance, 1.0);
}
#endif
void main() {
    vec4 world = a_model * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_projection * world;
#ifndef UNSHADED
    vec3 n = normalize(a_normal_matrix * a_normal);
    vec3 v = normalize(u_camera_position - world.xyz);
    // A plane seen from behind is lit as the side that faces the camera.
    if (u_double_sided > 0.5 && dot(n, v) < 0.0) n = -n;
    vec3 diffuse = u_ambient + u_sun_color * max(dot(n, -u_sun_direction), 0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < u_omni_count; ++i) {
        vec3 to_light = u_omni_position[i] - world.xyz;
        float distance = max(length(to_light), 1e-4);
        vec3 l = to_light / distance;
        vec3 color = u_omni_color[i] * falloff(distance, u_omni_range[i]);
        float ndl = dot(n, l);
        if (ndl > 0.0) {
            diffuse += color * ndl;
            specular += color * (u_specular * pow(max(dot(n, normalize(l + v)), 0.0), u_shininess));
        }
    }
    if (u_specular > 0.0 && dot(n, -u_sun_direction) > 0.0) {
        vec3 h = normalize(v - u_sun_direction);
        specular += u_sun_color * (u_specular * pow(max(dot(n, h), 0.0), u_shininess));
    }
    v_color = vec4(sqrt(tone_map(a_color.rgb * a_color.rgb * diffuse + specular)), a_color.a);
#endif
}
)";

inline constexpr std::string_view kMeshFragment = R"(
in vec2 v_uv;
in vec4 v_color;
#ifdef TEXTURED
uniform sampler2D u_texture;
#endif
uniform float u_opaque;  // 1: the pixel's alpha becomes 1
#ifndef UNSHADED
uniform float u_edge_shade;
#endif
out vec4 o_color;
void main() {
#ifdef TEXTURED
    vec4 base = v_color * texture(u_texture, v_uv);
#else
    vec4 base = v_color;
#endif
    vec3 rgb = base.rgb;
#ifndef UNSHADED
    if (u_edge_shade > 0.0) {
        // Distance to the face's nearest edge in pixels, from the texture coordinates.
        vec2 to_edge = min(v_uv, 1.0 - v_uv) / max(fwidth(v_uv), vec2(1e-5));
        rgb *= 1.0 - u_edge_shade * (1.0 - smoothstep(0.5, 1.8, min(to_edge.x, to_edge.y)));
    }
#endif
    o_color = vec4(rgb, mix(base.a, 1.0, u_opaque));
}
)";

}  // namespace mb::scene_shaders
