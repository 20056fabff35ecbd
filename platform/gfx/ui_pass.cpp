// The 2D pass: builds quads for the draw list, then draws them in few calls; see ui_pass.hpp.

#include "platform/gfx/ui_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/common.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gfx/rect_quads.hpp"
#include "platform/gfx/ui_shaders.hpp"

namespace mb {

namespace {

// In pixels: an occluder smaller than this saves less than its subtraction costs.
constexpr float kLeastOccluder = 64.0f * 64.0f;

constexpr std::size_t kRememberedTextures = 256;  // whether opaque; then looked at again

// With a buffer bound, GL reads the pointer argument of its attribute and index calls as a byte
// offset into that buffer.
const void* offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

int to_pixel(float coordinate) {
    return static_cast<int>(std::lround(coordinate));
}

// Whole pixels, inside the clip around it.
UiPass::PixelRect nested_clip(const DrawClipPush& clip, const std::vector<UiPass::PixelRect>& clips,
                              glm::ivec2 size) {
    // Both edges are rounded, not the size, so clips that share an edge meet without a gap or
    // overlap. From 10.4 with width 5.4 the edges are 10 and 16, six pixels, where the rounded
    // width would give five.
    UiPass::PixelRect rect{to_pixel(clip.position.x), to_pixel(clip.position.y),
                           to_pixel(clip.position.x + clip.size.x),
                           to_pixel(clip.position.y + clip.size.y)};
    const UiPass::PixelRect outer =
        clips.empty() ? UiPass::PixelRect{0, 0, size.x, size.y} : clips.back();
    rect.x0 = std::max(rect.x0, outer.x0);
    rect.y0 = std::max(rect.y0, outer.y0);
    // The max with the near edge keeps a clip that misses the outer one empty instead of inverted:
    // 150 to 200 inside 0 to 100 becomes 150 to 150. glScissor rejects a negative width or height.
    rect.x1 = std::max(std::min(rect.x1, outer.x1), rect.x0);
    rect.y1 = std::max(std::min(rect.y1, outer.y1), rect.y0);
    return rect;
}

// The rasteriser's blocks start at the framebuffer's bottom row.
glm::vec2 grid_origin(glm::ivec2 size) {
    // With y down, the rows above the lowest whole block are the remainder: at height 542 the
    // block edges lie at y 2, 6, 10 and so on down to 542.
    return {0.0f, static_cast<float>(size.y % 4)};
}

// Without an overlap the result has min above max; area() counts such a box as zero.
PixelBox clipped(const PixelBox& box, const UiPass::PixelRect& clip) {
    const glm::vec2 lo(static_cast<float>(clip.x0), static_cast<float>(clip.y0));
    const glm::vec2 hi(static_cast<float>(clip.x1), static_cast<float>(clip.y1));
    return {glm::max(box.min, lo), glm::min(box.max, hi)};
}

// Each side is clamped before the product, as two negative sides would otherwise multiply to a
// positive area.
float area(const PixelBox& box) {
    const glm::vec2 size = glm::max(box.max - box.min, 0.0f);
    return size.x * size.y;
}

// GLSL needs declarations before their use, so the shared inputs and write_color come ahead of the
// body that calls it.
std::string fragment_source(std::string_view body) {
    std::string source(ui_shaders::kFragmentInputs);
    source += body;
    return source;
}

}  // namespace

// Turns commands into quads and draws (one per run of compatible commands).
struct UiPass::Builder {
    UiPass& pass;
    glm::ivec2 size;
    GpuResources& gpu;
    // Compared with the occluders' command indices, so it must count the same list that
    // find_occluders walked.
    std::size_t command = 0;  // the index of the one being built
    // Set by a push or pop and cleared when the next draw starts, so several clip changes with no
    // quad between them split the batch once.
    bool clip_changed = false;

    void operator()(const DrawRect& rect) {
        const bool has_border = rect.border_width > 0.0f && rect.border_color.w > 0.0f;
        if (rect.size.x <= 0.0f || rect.size.y <= 0.0f || (rect.fill.w <= 0.0f && !has_border)) {
            return;
        }
        // Centre and half size describe the whole rectangle in each of its quads, so that the
        // shader measures the distance to the same outline from any rim piece.
        const glm::vec2 half = rect.size * 0.5f;
        const float radius = std::max(rect.corner_radius, 0.0f);
        const float border = has_border ? rect.border_width : 0.0f;
        const glm::vec4 params(radius, border, 0.0f, 0.0f);
        const glm::vec2 centre = rect.position + half;
        auto shape = [&](glm::vec2 min, glm::vec2 max) {
            add_quad(Kind::shape, min, max, centre, half, params, rect.fill, rect.border_color,
                     {0.0f, 0.0f}, {0.0f, 0.0f}, 0);
        };
        // find_occluders derives its boxes from the same arguments; keep the two calls alike, or
        // fills are cut away under areas that this rectangle does not cover.
        const RectQuads quads =
            rect_quads(rect.position, rect.size, radius, border, grid_origin(size));
        for (std::size_t i = 0; i < quads.rim_count; ++i) shape(quads.rim[i].min, quads.rim[i].max);
        if (rect.fill.w <= 0.0f) return;  // the interior shows nothing
        for (std::size_t i = 0; i < quads.interior_count; ++i) {
            // The pieces are the pass's own pieces_, refilled by the next call of uncovered. The
            // loop reads them in place because add_quad does not touch them.
            for (const PixelBox& piece : pass.uncovered(quads.interior[i], command)) {
                add_quad(Kind::fill, piece.min, piece.max, centre, half, params, rect.fill,
                         rect.border_color, {0.0f, 0.0f}, {0.0f, 0.0f}, 0);
            }
        }
    }

    void operator()(const DrawImage& image) {
        if (!image.texture || image.size.x <= 0.0f || image.size.y <= 0.0f) return;
        const GLuint texture = gpu.texture(image.texture.get(), false);
        const glm::vec2 half = image.size * 0.5f;
        add_quad(texel_for_pixel(image) ? Kind::glyph : Kind::image, image.position,
                 image.position + image.size, image.position + half, half, {0.0f, 0.0f, 1.0f, 0.0f},
                 image.tint, glm::vec4(0.0f), image.uv_min, image.uv_max, texture);
    }

    // Text: each pixel centre falls on a texel's centre, where filtering would give that
    // texel alone at four times the reads.
    static bool texel_for_pixel(const DrawImage& image) {
        // A uv span of 0.25 on a texture 256 wide is 64 texels, so the image must be 64 pixels
        // wide to match. The slack takes up float error in the coordinates; a mirrored image has a
        // negative span and stays filtered.
        const glm::vec2 texels = (image.uv_max - image.uv_min) *
                                 glm::vec2(image.texture->width(), image.texture->height());
        const glm::vec2 slack = glm::abs(texels - image.size);
        return image.position == glm::floor(image.position) && slack.x < 1e-3f && slack.y < 1e-3f;
    }

    void operator()(const DrawClipPush& clip) {
        // The entry is already intersected with those below it, so the top of the stack alone
        // gives the scissor rectangle.
        pass.clips_.push_back(nested_clip(clip, pass.clips_, size));
        clip_changed = true;
    }

    void operator()(const DrawClipPop&) {
        if (pass.clips_.empty()) return;
        pass.clips_.pop_back();
        clip_changed = true;
    }

    void add_quad(Kind kind, glm::vec2 min, glm::vec2 max, glm::vec2 centre, glm::vec2 half,
                  const glm::vec4& params, const glm::vec4& color, const glm::vec4& border,
                  glm::vec2 uv_min, glm::vec2 uv_max, GLuint texture) {
        // Must come before the corners are appended: a new draw takes its first quad from the
        // current vertex count.
        Draw& draw = draw_for(kind, texture);
        ++draw.quads;
        auto corner = [&](float x, float y, float u, float v) {
            pass.vertices_.push_back(
                {{x, y}, glm::vec2(x, y) - centre, half, params, color, border, {u, v}});
        };
        // Top left, top right, bottom left, bottom right: the index pattern in upload() relies on
        // this order.
        corner(min.x, min.y, uv_min.x, uv_min.y);
        corner(max.x, min.y, uv_max.x, uv_min.y);
        corner(min.x, max.y, uv_min.x, uv_max.y);
        corner(max.x, max.y, uv_max.x, uv_max.y);
    }

    // The current draw if it can take a quad of this kind (and texture), else a new one.
    Draw& draw_for(Kind kind, GLuint texture) {
        auto& draws = pass.draws_;
        // Shapes and fills pass texture 0, so only images and glyphs split on it. Glyphs and
        // images share a program but not a sampler, hence the comparison of kinds rather than
        // programs.
        if (draws.empty() || clip_changed || draws.back().kind != kind ||
            draws.back().texture != texture) {
            Draw draw;
            draw.first_quad = pass.vertices_.size() / 4;
            draw.kind = kind;
            draw.texture = texture;
            draw.clipped = !pass.clips_.empty();
            if (draw.clipped) draw.clip = pass.clips_.back();
            draws.push_back(draw);
            clip_changed = false;
        }
        return draws.back();
    }
};

// Sets up what stays the same between frames: the programs, the unfiltered sampler for glyphs and
// the vertex layout.
UiPass::UiPass(const ProgramCache* cache)
    : shapes_("2d shapes", ui_shaders::kVertex, fragment_source(ui_shaders::kShapeFragment), {},
              cache),
      fills_("2d fills", ui_shaders::kVertex, fragment_source(ui_shaders::kFlatFragment), {},
             cache),
      images_("2d images", ui_shaders::kVertex, fragment_source(ui_shaders::kImageFragment), {},
              cache) {
    // glUniform acts on the program in use, and the program keeps the value, so the texture unit
    // is set just once.
    images_.use();
    glUniform1i(images_.uniform("u_texture"), 0);
    // A bound sampler object overrides the texture's own parameters, so one texture can serve both
    // glyphs and filtered images.
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glSamplerParameteri(nearest_.get(), filter, GL_NEAREST);
    }
    for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        glSamplerParameteri(nearest_.get(), wrap, GL_CLAMP_TO_EDGE);
    }

    // The vertex array records the index buffer binding and, for each attribute, the vertex buffer
    // bound at the time. Later calls therefore need only bind the array to draw.
    glBindVertexArray(vertex_array_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_.get());
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attribute = [](GLuint location, GLint components, std::size_t bytes) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, offset(bytes));
    };
    attribute(0, 2, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, local));
    attribute(2, 2, offsetof(Vertex, half_size));
    attribute(3, 4, offsetof(Vertex, params));
    attribute(4, 4, offsetof(Vertex, color));
    attribute(5, 4, offsetof(Vertex, border));
    attribute(6, 2, offsetof(Vertex, uv));
    glBindVertexArray(0);
}

// The occluders are gathered from the whole list first, since a fill is cut by commands that come
// after it. Then the quads are built, uploaded and issued; a list that yields none returns before
// this pass binds or draws anything itself.
int UiPass::draw(const DrawList& list, glm::ivec2 size, GpuResources& gpu) {
    vertices_.clear();
    draws_.clear();
    clips_.clear();
    find_occluders(list, size);
    Builder builder{*this, size, gpu};
    for (; builder.command < list.commands.size(); ++builder.command) {
        // The builder is visited as an lvalue, so its command index and clip flag carry over from
        // one command to the next.
        std::visit(builder, list.commands[builder.command]);
    }
    std::erase_if(draws_, [](const Draw& draw) { return draw.quads == 0; });
    if (draws_.empty()) return 0;
    upload(vertices_.size() / 4);
    issue(draws_, size);
    return static_cast<int>(draws_.size());
}

// Opaque pixels cover whatever was drawn there before, whole: flat fills drawn earlier skip
// them. Only large ones are worth the subtraction (a picture over a panel).
void UiPass::find_occluders(const DrawList& list, glm::ivec2 size) {
    // Walks the clips as the builder will, using clips_ as its own stack, and leaves it empty for
    // the builder to start from.
    occluders_.clear();
    clips_.clear();
    auto add = [&](std::size_t command, const PixelBox& box) {
        const PixelBox visible =
            clipped(box, clips_.empty() ? PixelRect{0, 0, size.x, size.y} : clips_.back());
        // The limit applies to the visible part: 100 by 40 pixels is 4000, below 4096, and is left
        // out.
        if (area(visible) >= kLeastOccluder) occluders_.push_back({command, visible});
    };
    for (std::size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& command = list.commands[i];
        if (const auto* image = std::get_if<DrawImage>(&command)) {
            // Any transparency in the tint or the texels lets what is below show through, so such
            // a picture hides nothing.
            if (image->texture && image->tint.w >= 1.0f && opaque(*image->texture)) {
                // Pixels only partly inside are blended with what is below.
                add(i, {glm::ceil(image->position), glm::floor(image->position + image->size)});
            }
        } else if (const auto* rect = std::get_if<DrawRect>(&command)) {
            if (rect->fill.w < 1.0f) continue;
            const bool has_border = rect->border_width > 0.0f && rect->border_color.w > 0.0f;
            const RectQuads quads =
                rect_quads(rect->position, rect->size, std::max(rect->corner_radius, 0.0f),
                           has_border ? rect->border_width : 0.0f, grid_origin(size));
            // Only the interior counts: the rim holds the antialiased edge and the rounded
            // corners, where pixels below may still show.
            for (std::size_t q = 0; q < quads.interior_count; ++q) add(i, quads.interior[q]);
        } else if (const auto* push = std::get_if<DrawClipPush>(&command)) {
            clips_.push_back(nested_clip(*push, clips_, size));
        } else if (!clips_.empty()) {
            clips_.pop_back();
        }
    }
    clips_.clear();
}

// Starts from the whole box and cuts each later occluder out of all the pieces left so far. The
// result is empty when the box is fully hidden, and stays valid until the next call.
const std::vector<PixelBox>& UiPass::uncovered(const PixelBox& box, std::size_t command) {
    pieces_.assign(1, box);
    for (const Occluder& occluder : occluders_) {
        // Equality is skipped too: an opaque rectangle's own interior is in the list and would
        // otherwise erase itself.
        if (occluder.command <= command) continue;
        split_.clear();
        for (const PixelBox& piece : pieces_) subtract_box(piece, occluder.box, split_);
        pieces_.swap(split_);
    }
    return pieces_;
}

bool UiPass::opaque(const Texture& texture) {
    // Clearing must precede the lookup, because known refers into the map. It also drops entries
    // of textures no longer drawn; those still in use are scanned again.
    if (opaque_textures_.size() > kRememberedTextures) opaque_textures_.clear();
    auto& known = opaque_textures_[texture.serial()];
    // A new entry holds 0, which must not pass for revision 0; that one is stored as 1, so a first
    // look always scans the texels.
    if (known.first != texture.revision() + 1) {
        const std::vector<std::uint8_t>& rgba = texture.image().rgba;
        bool all = !rgba.empty();
        // Alpha is every fourth byte, at 3, 7, 11 and so on; the scan stops at the first that is
        // not 255.
        for (std::size_t i = 3; all && i < rgba.size(); i += 4) all = rgba[i] == 255;
        known = {texture.revision() + 1, all};
    }
    return known.second;
}

void UiPass::upload(std::size_t quads) {
    glBindVertexArray(vertex_array_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_.get());
    // New storage each frame lets the driver keep the old one for draws still in flight instead of
    // waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // The indices depend only on the number of quads, so they are rebuilt just when a frame needs
    // more than before. At least doubling keeps that rare: after 256, a frame of 300 quads makes
    // room for 512.
    if (quads <= index_quads_) return;
    index_quads_ = std::max<std::size_t>({quads, index_quads_ * 2, 256});
    std::vector<std::uint32_t> indices;
    indices.reserve(index_quads_ * 6);
    for (std::uint32_t quad = 0; quad < index_quads_; ++quad) {
        const std::uint32_t base = quad * 4;
        // Two triangles share the diagonal from top right to bottom left; quad 2 gives 8, 9, 10
        // and 10, 9, 11.
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    // Goes to the index buffer recorded in the vertex array, which must therefore still be bound
    // here.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
}

const GlProgram& UiPass::program_for(Kind kind) const {
    switch (kind) {
        case Kind::fill:
            return fills_;
        case Kind::image:
        case Kind::glyph:
            return images_;
        case Kind::shape:
            break;
    }
    return shapes_;
}

void UiPass::issue(const std::vector<Draw>& draws, glm::ivec2 size) const {
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The quads wind clockwise on screen, which GL by default takes for back faces, so culling
    // could drop them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Each program holds its own viewport uniform. The loop ends with images_ in use, which the
    // starting value of current below relies on.
    for (const GlProgram* program : {&shapes_, &fills_, &images_}) {
        program->use();
        glUniform2f(program->uniform("u_viewport"), static_cast<float>(size.x),
                    static_cast<float>(size.y));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertex_array_.get());
    const GlProgram* current = &images_;
    for (const Draw& draw : draws) {
        const GlProgram* wanted = &program_for(draw.kind);
        if (wanted != current) {
            wanted->use();
            current = wanted;
        }
        if (draw.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // GL counts scissor rows from the bottom: at height 600 a clip from y 100 to 250
            // starts at row 350 and is 150 high.
            glScissor(draw.clip.x0, size.y - draw.clip.y1, draw.clip.x1 - draw.clip.x0,
                      draw.clip.y1 - draw.clip.y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (draw.kind == Kind::image || draw.kind == Kind::glyph) {
            glBindTexture(GL_TEXTURE_2D, draw.texture);
            // Sampler 0 gives control back to the texture's own filtering after a glyph.
            glBindSampler(0, draw.kind == Kind::glyph ? nearest_.get() : 0);
        }
        // Six indices of four bytes per quad, so a draw starting at quad 10 begins at byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.quads * 6), GL_UNSIGNED_INT,
                       offset(draw.first_quad * 6 * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
    // A sampler left bound would override the filtering of whatever is drawn next on this unit;
    // likewise a depth mask left off would also block depth clears.
    glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace mb
