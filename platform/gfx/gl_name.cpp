// GL object names with owning semantics; see gl_name.hpp.

#include "platform/gfx/gl_name.hpp"

#include <utility>

namespace mb {

// Needs a current GL context, since the name comes from it. A default-constructed GlName makes no
// GL call and holds 0, which means nothing is owned.
GlName::GlName(GlKind kind) : kind_(kind) {
    switch (kind_) {
        case GlKind::buffer:
            glGenBuffers(1, &name_);
            break;
        case GlKind::vertex_array:
            glGenVertexArrays(1, &name_);
            break;
        case GlKind::texture:
            glGenTextures(1, &name_);
            break;
        case GlKind::framebuffer:
            glGenFramebuffers(1, &name_);
            break;
        case GlKind::renderbuffer:
            glGenRenderbuffers(1, &name_);
            break;
        case GlKind::sampler:
            glGenSamplers(1, &name_);
            break;
    }
}

// Unless the name is 0, the context it belongs to must be current here.
GlName::~GlName() {
    destroy();
}

// The source is left holding 0, so its destructor deletes nothing and the name keeps a single
// owner.
GlName::GlName(GlName&& other) noexcept
    : kind_(other.kind_), name_(std::exchange(other.name_, 0)) {}

GlName& GlName::operator=(GlName&& other) noexcept {
    if (this != &other) {
        // The old name has to go before kind_ is overwritten, because destroy() picks the delete
        // call by kind_.
        destroy();
        kind_ = other.kind_;
        name_ = std::exchange(other.name_, 0);
    }
    return *this;
}

void GlName::destroy() {
    if (name_ == 0) return;
    switch (kind_) {
        case GlKind::buffer:
            glDeleteBuffers(1, &name_);
            break;
        case GlKind::vertex_array:
            glDeleteVertexArrays(1, &name_);
            break;
        case GlKind::texture:
            glDeleteTextures(1, &name_);
            break;
        case GlKind::framebuffer:
            glDeleteFramebuffers(1, &name_);
            break;
        case GlKind::renderbuffer:
            glDeleteRenderbuffers(1, &name_);
            break;
        case GlKind::sampler:
            glDeleteSamplers(1, &name_);
            break;
    }
    // Back to the empty state, so a second call does nothing.
    name_ = 0;
}

}  // namespace mb
