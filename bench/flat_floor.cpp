// The independent floor of the frame figures: the game's triangles (dumped by
// bench_game_frame_bench, see flat_mesh_file.hpp) drawn with a flat shader of its own, one
// vertex buffer, depth test and back faces culled, into a window of the frame's size. It
// links only SDL2 and libGLESv2, nothing of the game.
//
//   bench_flat_floor MESH_FILE WIDTH HEIGHT [FRAMES]
//
// Prints "wall_ms cpu_ms best_ms": means over the frames after two warm-up frames, CPU time of
// all threads (llvmpipe's included).

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/flat_mesh_file.hpp"
#include "bench/frame_timing.hpp"
#include "bench/pin_rasterisers.hpp"

namespace {

// The positions arrive in world space, so the view-projection alone places them and no model
// matrix is needed. Locations 0 and 1 must match the attribute pointers set in main, and #version
// must stay on the very first line of the string, as GLSL ES requires.
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_projection;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Gives 0 when compilation fails, which glCreateShader does not return for a shader it made, so
// main can test the result directly.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MESH_FILE WIDTH HEIGHT [FRAMES]\n", argv[0]);
        return 2;
    }
    mb::bench::FlatMesh mesh;
    if (!mb::bench::read_flat_mesh(argv[1], mesh)) return 1;
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    // atoi gives 0 for text that is no number; raising it to 1 keeps time_frames from dividing by
    // zero.
    const int frames = argc > 4 ? std::max(1, std::atoi(argv[4])) : 20;

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window =
        SDL_CreateWindow("flat floor", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The new context becomes current on this thread, and every GL call below relies on that; its
    // handle is not kept.
    if (!window || !SDL_GL_CreateContext(window)) return 1;
    mb::bench::pin_rasterisers();

    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragment);
    if (vertex == 0 || fragment == 0) return 1;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // glUniformMatrix4fv writes to the program in use, so this comes first. The matrix is
    // column-major, as glm stores it, hence no transpose.
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_view_projection"), 1, GL_FALSE,
                       mesh.view_projection);

    GLuint array = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // 7 floats of 4 bytes make a stride of 28 bytes: the position at byte 0, the colour at byte
    // 12. Each pointer call also captures the buffer bound at that moment.
    constexpr auto stride = static_cast<GLsizei>(mb::bench::kFlatVertexFloats * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    // Vertices, not floats or triangles: 21 floats give a count of 3, one triangle.
    const auto count = static_cast<GLsizei>(mesh.vertices.size() / mb::bench::kFlatVertexFloats);

    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.6f, 0.75f, 0.9f, 1.0f);
    // Blending stays off, so triangles from the blended list are drawn opaque too.
    const mb::bench::FrameCost cost = mb::bench::time_frames(frames, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, count);
        SDL_GL_SwapWindow(window);
    });
    // bench_game_frame reads these three numbers in this order from a pipe and also needs exit
    // code 0, so nothing else may be printed to stdout before them.
    std::printf("%.3f %.3f %.3f\n", cost.wall_ms, cost.cpu_ms, cost.best_wall_ms);
    SDL_Quit();
    return 0;
}
