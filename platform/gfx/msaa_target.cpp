// Multisampled scene target and its resolve; see msaa_target.hpp.

#include "platform/gfx/msaa_target.hpp"

#include <algorithm>

namespace mb {

namespace {

// Keeps a multisampled framebuffer of the window's size and copies it to the default framebuffer.
// A frame calls bind, draws, and calls resolve only if bind returned true. The buffers are rebuilt
// when the size changes, and both a size that failed and the need for a two-step resolve are
// remembered, so neither is tried again each frame.
GlName make_renderbuffer(GLsizei samples, GLenum format, glm::ivec2 size) {
    GlName buffer(GlKind::renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
    return buffer;
}

void clear_gl_errors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

bool MsaaTarget::bind(glm::ivec2 size) {
    if (size != size_ && size != failed_size_ && !create(size)) failed_size_ = size;
    // The failed size needs its own test, because framebuffer_ may still hold a target made for
    // another size in between.
    if (size == failed_size_ || !framebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    return true;
}

bool MsaaTarget::create(glm::ivec2 size) {
    // The old buffers go before new ones are allocated, so both sets never take memory together.
    // The single-sampled pair goes too, as it has the old size.
    framebuffer_ = GlName();
    color_ = GlName();
    depth_ = GlName();
    single_framebuffer_ = GlName();
    single_color_ = GlName();
    size_ = glm::ivec2(0);

    // GL_SAMPLE_BUFFERS describes the bound framebuffer, so the default one must be bound for the
    // query.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint default_samples = 0;
    GLint max_samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &default_samples);
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    const GLsizei samples = std::min<GLsizei>(kSamples, max_samples);
    if (default_samples > 0 || samples < 2 || size.x <= 0 || size.y <= 0) return false;

    // GL error flags stay set until read; an older one would make the check below reject a good
    // target.
    clear_gl_errors();
    GlName framebuffer(GlKind::framebuffer);
    GlName color = make_renderbuffer(samples, GL_RGBA8, size);
    GlName depth = make_renderbuffer(samples, GL_DEPTH_COMPONENT24, size);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.get());
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                          glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return false;
    // Members are assigned only on success; on failure the locals free their names and size_ stays
    // 0.
    framebuffer_ = std::move(framebuffer);
    color_ = std::move(color);
    depth_ = std::move(depth);
    size_ = size;
    return true;
}

void MsaaTarget::resolve() {
    // A refused blit raises a GL error and draws nothing, so the two-step way can follow in the
    // same frame. The choice then holds for later sizes as well.
    if (!two_steps_ && !blit_into(framebuffer_.get(), 0)) two_steps_ = true;
    if (two_steps_) resolve_in_two_steps();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool MsaaTarget::blit_into(GLuint read, GLuint draw) const {
    clear_gl_errors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    // Source and destination rectangles are equal because GLES 3.0 demands that of a multisampled
    // read.
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    return glGetError() == GL_NO_ERROR;
}

// Multisample resolves need equal formats; a single-sampled copy may then convert.
void MsaaTarget::resolve_in_two_steps() {
    if (!single_framebuffer_) {
        single_framebuffer_ = GlName(GlKind::framebuffer);
        // Zero samples gives ordinary single-sampled storage. RGBA8 matches the multisampled
        // colour buffer, as the first blit requires.
        single_color_ = make_renderbuffer(0, GL_RGBA8, size_);
        glBindFramebuffer(GL_FRAMEBUFFER, single_framebuffer_.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  single_color_.get());
    }
    blit_into(framebuffer_.get(), single_framebuffer_.get());
    blit_into(single_framebuffer_.get(), 0);
}

}  // namespace mb
