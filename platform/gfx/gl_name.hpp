#pragma once
// Owner of one GL object name (buffer, vertex array, texture, framebuffer, renderbuffer or
// sampler): generated on construction, deleted on destruction, movable, not copyable.
// release() gives the name up without deleting it, for when the context is already gone.

#include "platform/gfx/gl.hpp"

namespace mb {

enum class GlKind { buffer, vertex_array, texture, framebuffer, renderbuffer, sampler };

class GlName {
  public:
    GlName() = default;
    explicit GlName(GlKind kind);
    ~GlName();
    GlName(GlName&& other) noexcept;
    GlName& operator=(GlName&& other) noexcept;
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void release() { name_ = 0; }

  private:
    void destroy();
    GlKind kind_ = GlKind::buffer;
    GLuint name_ = 0;
};

}  // namespace mb
