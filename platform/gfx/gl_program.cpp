// Shader compilation and linking with errors that name the program; see gl_program.hpp.

#include "platform/gfx/gl_program.hpp"

#include <stdexcept>
#include <vector>

namespace mb {

namespace {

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

GLuint compile(GLenum stage, std::string_view name, std::string_view defines,
               std::string_view body) {
    std::string source = "#version 300 es\nprecision highp float;\n";
    source += defines;
    source += "\n";
    source += body;
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string message = std::string("shader program '") + std::string(name) +
                              "': " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                              " shader does not compile: " + info_log(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error(message);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(std::string_view name, std::string_view vertex_source,
                     std::string_view fragment_source, std::string_view defines) {
    GLuint vertex = compile(GL_VERTEX_SHADER, name, defines, vertex_source);
    GLuint fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER, name, defines, fragment_source);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string message = std::string("shader program '") + std::string(name) +
                              "' does not link: " + info_log(program_, true);
        glDeleteProgram(program_);
        throw std::runtime_error(message);
    }
}

GlProgram::~GlProgram() {
    glDeleteProgram(program_);
}

}  // namespace mb
