// Shader compilation and linking with errors that name the program; see gl_program.hpp.

#include "platform/gfx/gl_program.hpp"

#include <stdexcept>
#include <vector>

#include "platform/gfx/program_cache.hpp"

namespace mb {

namespace {

// Programs and shaders have separate log queries, hence the flag. The buffer has at least one zero
// byte, so an object without a log gives an empty string.
std::string info_log(GLuint object, bool is_program) {
    GLint length = 0;
    if (is_program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (is_program) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    return log.data();
}

// GLSL ES wants the version directive at the very start, so the defines follow it. The newline
// after them keeps the last define from running into the body.
std::string full_source(std::string_view defines, std::string_view body) {
    std::string source = "#version 300 es\nprecision highp float;\n";
    source += defines;
    source += "\n";
    source += body;
    return source;
}

// The caller must delete the returned shader. On failure the shader is deleted here and the
// exception names the program, the stage and the log.
GLuint compile(GLenum stage, std::string_view name, const std::string& source) {
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Built before the shader is deleted, since the log is read from it.
        std::string message = std::string("shader program '") + std::string(name) +
                              "': " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                              " shader does not compile: " + info_log(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error(message);
    }
    return shader;
}

}  // namespace

// Asks the cache first, and a hit skips compiling altogether. On a miss the program is built and
// then stored; a failed build throws before store() is reached.
GlProgram::GlProgram(std::string_view name, std::string_view vertex_source,
                     std::string_view fragment_source, std::string_view defines,
                     const ProgramCache* cache) {
    const std::string vertex = full_source(defines, vertex_source);
    const std::string fragment = full_source(defines, fragment_source);
    // The zero character marks where the vertex text ends, so moving text from one stage to the
    // other changes the key. The defines are part of both halves.
    const std::string both = vertex + '\0' + fragment;
    if (cache != nullptr) program_ = cache->load(both);
    from_cache_ = program_ != 0;
    if (from_cache_) return;
    compile_and_link(name, vertex, fragment);
    if (cache != nullptr) cache->store(both, program_);
}

void GlProgram::compile_and_link(std::string_view name, const std::string& vertex_source,
                                 const std::string& fragment_source) {
    GLuint vertex = compile(GL_VERTEX_SHADER, name, vertex_source);
    GLuint fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER, name, fragment_source);
    } catch (...) {
        // Nothing else owns the vertex shader, so it would leak if the fragment shader failed.
        glDeleteShader(vertex);
        throw;
    }
    program_ = glCreateProgram();
    // Set before linking, because the hint takes effect at the next link.
    glProgramParameteri(program_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // GL only marks attached shaders for deletion and frees them along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string message = std::string("shader program '") + std::string(name) +
                              "' does not link: " + info_log(program_, true);
        // A constructor that throws runs no destructor, so the program is deleted here.
        glDeleteProgram(program_);
        program_ = 0;
        throw std::runtime_error(message);
    }
}

GlProgram::~GlProgram() {
    // GL ignores the name 0.
    glDeleteProgram(program_);
}

}  // namespace mb
