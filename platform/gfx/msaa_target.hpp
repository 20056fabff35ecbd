#pragma once
// The multisampled framebuffer (4x, RGBA8 colour + 24-bit depth renderbuffers) that the scene
// is drawn into, resolved into the default framebuffer afterwards. Made on first use, made
// again when the size changes. Where multisampling is unavailable (no samples, incomplete
// framebuffer, or a multisampled default framebuffer) bind() says so and the caller draws
// into the default framebuffer directly. When the default framebuffer's format does not
// allow a direct resolve, it goes through a single-sampled RGBA8 framebuffer.

#include <glm/vec2.hpp>

#include "platform/gfx/gl_name.hpp"

namespace mb {

class MsaaTarget {
  public:
    static constexpr int kSamples = 4;

    // Binds the target; false (and the default framebuffer bound) without multisampling.
    bool bind(glm::ivec2 size);
    // Resolves the target into the default framebuffer and leaves that bound.
    void resolve();

  private:
    bool create(glm::ivec2 size);
    bool blit_into(GLuint read, GLuint draw) const;
    void resolve_in_two_steps();

    GlName framebuffer_;
    GlName color_;
    GlName depth_;
    GlName single_framebuffer_;
    GlName single_color_;
    glm::ivec2 size_{0};
    glm::ivec2 failed_size_{-1};
    bool two_steps_ = false;
};

}  // namespace mb
