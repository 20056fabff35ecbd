#pragma once
// A linked GLSL ES 3.00 program from vertex and fragment source. Each source gets the
// `#version 300 es` line, `precision highp float;` and the given defines prepended, so one
// source serves several variants. Compile and link failures throw std::runtime_error with the
// program's name and the driver's log. With a program cache, a program linked before is taken
// from its stored binary and a newly linked one is stored.

#include <string>
#include <string_view>

#include "platform/gfx/gl.hpp"

namespace mb {

class ProgramCache;

class GlProgram {
  public:
    GlProgram(std::string_view name, std::string_view vertex_source,
              std::string_view fragment_source, std::string_view defines = {},
              const ProgramCache* cache = nullptr);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return program_; }
    void use() const { glUseProgram(program_); }
    // -1 for a uniform the program does not use (the GL treats -1 as "ignore").
    GLint uniform(const char* uniform_name) const {
        return glGetUniformLocation(program_, uniform_name);
    }

    // Whether the program came from the cache rather than the compiler.
    bool from_cache() const { return from_cache_; }

  private:
    void compile_and_link(std::string_view name, const std::string& vertex,
                          const std::string& fragment);
    GLuint program_ = 0;
    bool from_cache_ = false;
};

}  // namespace mb
