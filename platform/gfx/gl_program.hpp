#pragma once
// A linked GLSL ES 3.00 program from vertex and fragment source. Each source gets the
// `#version 300 es` line, `precision highp float;` and the given defines prepended, so one
// source serves several variants. Compile and link failures throw std::runtime_error with the
// program's name and the driver's log.

#include <string>
#include <string_view>

#include <epoxy/gl.h>

namespace mb {

class GlProgram {
  public:
    GlProgram(std::string_view name, std::string_view vertex_source,
              std::string_view fragment_source, std::string_view defines = {});
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return program_; }
    void use() const { glUseProgram(program_); }
    // -1 for a uniform the program does not use (the GL treats -1 as "ignore").
    GLint uniform(const char* uniform_name) const {
        return glGetUniformLocation(program_, uniform_name);
    }

  private:
    GLuint program_ = 0;
};

}  // namespace mb
