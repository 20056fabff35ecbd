// The frame: scene into the multisampled target (or straight into the default framebuffer,
// without multisampling), resolve, then the 2D layer on the resolved picture. Shader failures
// surface as std::runtime_error from the constructor; so does a context older than GLES 3.0.

#include "platform/gfx/renderer.hpp"

#include <stdexcept>
#include <string>

#include "platform/gfx/gl.hpp"

#include "platform/gfx/gpu_resources.hpp"
#include "platform/gfx/msaa_target.hpp"
#include "platform/gfx/program_cache.hpp"
#include "platform/gfx/scene_pass.hpp"
#include "platform/gfx/ui_pass.hpp"

namespace mb {

namespace {

// Checked before any other GL object is made.
int require_gles3() {
    const int version = current_gles_version();
    if (version < 30) {
        const auto* found = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        throw std::runtime_error(
            std::string("Renderer needs a current OpenGL ES 3.0 context (found ") +
            (found != nullptr ? found : "none") + ")");
    }
    return version;
}

std::string renderer_name() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name != nullptr ? name : "";
}

Antialiasing antialiasing_for(const RendererOptions& options) {
    if (options.flat_floor) return Antialiasing::none;
    return choose_antialiasing(options.antialiasing, renderer_name());
}

}  // namespace

struct Renderer::Impl {
    explicit Impl(const RendererOptions& options)
        : programs(options.program_cache),
          scene(&programs, options.flat_floor),
          ui(&programs),
          antialiasing(antialiasing_for(options)) {}

    int gl_version = require_gles3();
    ProgramCache programs;
    GpuResources gpu;
    ScenePass scene;
    UiPass ui;
    MsaaTarget msaa;
    Antialiasing antialiasing;
    RenderStats stats;
    glm::ivec2 last_size{0};
};

Renderer::Renderer(const RendererOptions& options) : impl_(std::make_unique<Impl>(options)) {}

Renderer::~Renderer() = default;

void Renderer::render(const Scene& scene, const DrawList& ui, glm::ivec2 framebuffer_size) {
    Impl& impl = *impl_;
    impl.stats = RenderStats{};
    impl.last_size = framebuffer_size;
    if (framebuffer_size.x <= 0 || framebuffer_size.y <= 0) return;
    impl.gpu.begin_frame();

    const bool multisampled =
        impl.antialiasing == Antialiasing::multisample && impl.msaa.bind(framebuffer_size);
    if (!multisampled) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const ScenePassResult scene_result = impl.scene.draw(scene, framebuffer_size, impl.gpu);
    if (multisampled) {
        impl.msaa.resolve();
    } else {
        // Hands the scene to the rasteriser before the 2D layer is recorded. Mesa's llvmpipe
        // bins a whole frame before drawing it; with scene and 2D layer in one batch the running
        // game's memory swung between 155 and 185 MiB, with this flush it stays at 120 MiB.
        glFlush();
    }
    const int ui_calls = impl.ui.draw(ui, framebuffer_size, impl.gpu);

    impl.stats.scene_draw_calls = scene_result.draw_calls;
    impl.stats.draw_calls = scene_result.draw_calls + ui_calls;
    impl.stats.objects = scene_result.objects;
}

Image Renderer::capture() const {
    const glm::ivec2 size = impl_->last_size;
    if (size.x <= 0 || size.y <= 0) return {};
    Image image(size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows run bottom up; images run top down.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> scratch(row);
    for (int y = 0; y < size.y / 2; ++y) {
        std::uint8_t* top = image.pixel(0, y);
        std::uint8_t* bottom = image.pixel(0, size.y - 1 - y);
        std::copy(top, top + row, scratch.data());
        std::copy(bottom, bottom + row, top);
        std::copy(scratch.begin(), scratch.end(), bottom);
    }
    return image;
}

bool Renderer::has_pending_work() const {
    return impl_->scene.uploads_pending() || impl_->gpu.showing_uploads();
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

Antialiasing Renderer::antialiasing() const {
    return impl_->antialiasing;
}

int Renderer::cached_programs() const {
    return impl_->scene.cached_programs() + impl_->ui.cached_programs();
}

}  // namespace mb
