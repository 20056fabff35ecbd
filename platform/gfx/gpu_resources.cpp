// Mesh and texture uploads, content sharing of small meshes; see gpu_resources.hpp.

#include "platform/gfx/gpu_resources.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/io/image_scale.hpp"

namespace mb {

namespace {

// Mirrors meshes and textures into GL objects. A draw asks for the mesh or texture; the copy
// hanging on that object is reused if its owner is this instance's alive_, and is made and
// attached otherwise. Small meshes first go through a content lookup. Large pictures that bring
// their levels are allocated whole and filled in slices, with next_level and next_row holding the
// progress between calls. begin_frame must run before each frame's draws, because frame_ limits
// how often a showing picture gets a slice. All of it needs the GL context current.
template <class T>
std::string_view bytes_of(const std::vector<T>& items) {
    return {reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T)};
}

// Only narrows the search: equal hashes are still compared byte by byte in find_shared. The vertex
// hash is mixed into the index hash unevenly, so that swapping the two parts gives another value.
std::size_t content_hash(const Mesh& mesh) {
    // The golden-ratio constant of hash mixing, cut to the width of size_t.
    constexpr auto kMix = static_cast<std::size_t>(0x9e3779b97f4a7c15ULL);
    std::hash<std::string_view> hasher;
    std::size_t hash = hasher(bytes_of(mesh.vertices()));
    return hash ^ (hasher(bytes_of(mesh.indices())) + kMix + (hash << 6) + (hash >> 2));
}

// Compares bytes, not values, so 0.0f and -0.0f count as different; such meshes merely get
// separate copies. The size test comes first because memcmp reads the same length from both.
template <class T>
bool same_content(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Gives the names up instead of deleting them once their context is gone.
void release_if_orphaned(const std::weak_ptr<const int>& owner,
                         std::initializer_list<GlName*> names) {
    // The weak pointer expires when the GpuResources that made the copy is destroyed, which stands
    // for the loss of its context. While it lives, the names keep their normal deletion by GlName.
    if (!owner.expired()) return;
    for (GlName* name : names) name->release();
}

// Acts on the texture bound to GL_TEXTURE_2D, so callers bind first. The GL's default minifying
// filter expects mipmaps, and a larger texture with only level 0 would be incomplete under it.
void set_linear_filtering(bool mipmaps) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace

GpuMesh::~GpuMesh() {
    release_if_orphaned(owner, {&vertex_array, &vertex_buffer, &index_buffer});
}

GpuTexture::~GpuTexture() {
    release_if_orphaned(owner, {&name});
}

GpuResources::GpuResources() : white_(GlKind::texture) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, white_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    set_linear_filtering(false);
}

// Releases alive_, the only strong reference kept, so every copy still hanging on a mesh or
// texture sees its owner expire and gives up its names.
GpuResources::~GpuResources() = default;

// An existing copy is returned without looking at the mesh's content again, so a change to the
// vertices or indices shows only once mesh.gpu has been dropped. A copy from another GpuResources
// fails the owner test and is replaced.
const GpuMesh& GpuResources::mesh(const Mesh& mesh) {
    if (auto gpu = std::static_pointer_cast<GpuMesh>(mesh.gpu);
        gpu && gpu->owner.lock() == alive_) {
        return *gpu;
    }
    // The limit includes 4096 itself and counts vertices, not indices. Larger meshes skip both
    // hashing and comparing; their hash of 0 is never entered in the map.
    const bool shareable = mesh.vertices().size() <= kShareableVertices;
    const std::size_t hash = shareable ? content_hash(mesh) : 0;
    std::shared_ptr<GpuMesh> gpu = shareable ? find_shared(mesh, hash) : nullptr;
    if (!gpu) {
        gpu = upload_mesh(mesh, hash);
        if (shareable) {
            // The CPU copy lets later candidates be compared exactly without reading back from the
            // GL. It is taken only for meshes entered in shared_meshes_.
            gpu->vertices = mesh.vertices();
            gpu->indices = mesh.indices();
            shared_meshes_.emplace(hash, gpu);
            ++inserts_since_sweep_;
        }
    }
    mesh.gpu = gpu;
    return *gpu;
}

std::shared_ptr<GpuMesh> GpuResources::find_shared(const Mesh& mesh, std::size_t hash) {
    // The map holds weak pointers, so it keeps no mesh alive but collects dead entries. They are
    // swept on the first lookup after 257 inserts, before equal_range, since erasing could
    // invalidate its iterators.
    if (inserts_since_sweep_ > 256) {
        std::erase_if(shared_meshes_, [](const auto& entry) { return entry.second.expired(); });
        inserts_since_sweep_ = 0;
    }
    auto [first, last] = shared_meshes_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        // Locking keeps the candidate alive during the comparison; an expired entry yields null
        // and is passed over.
        auto candidate = it->second.lock();
        if (candidate && same_content(candidate->vertices, mesh.vertices()) &&
            same_content(candidate->indices, mesh.indices())) {
            return candidate;
        }
    }
    return nullptr;
}

std::shared_ptr<GpuMesh> GpuResources::upload_mesh(const Mesh& mesh, std::size_t hash) const {
    auto gpu = std::make_shared<GpuMesh>();
    gpu->owner = alive_;
    gpu->content_hash = hash;
    gpu->index_count = static_cast<GLsizei>(mesh.indices().size());
    gpu->vertex_array = GlName(GlKind::vertex_array);
    gpu->vertex_buffer = GlName(GlKind::buffer);
    gpu->index_buffer = GlName(GlKind::buffer);

    // The vertex array must be bound before the index buffer, because the element array binding is
    // recorded in it. The GL_ARRAY_BUFFER binding is not; each glVertexAttribPointer call captures
    // it instead.
    glBindVertexArray(gpu->vertex_array.get());
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vertex_buffer.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes_of(mesh.vertices()).size()),
                 mesh.vertices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->index_buffer.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes_of(mesh.indices()).size()),
                 mesh.indices().data(), GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kAttribNormal);
    glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    // Unbinding keeps a later GL_ELEMENT_ARRAY_BUFFER bind from replacing the index buffer
    // recorded here.
    glBindVertexArray(0);
    return gpu;
}

namespace {

std::size_t bytes_with_levels(const Texture& texture) {
    std::size_t bytes = texture.image().rgba.size();
    for (const Image& level : texture.smaller_levels()) bytes += level.rgba.size();
    return bytes;
}

}  // namespace

void GpuResources::begin_frame() {
    // A new GpuTexture has sliced_in_frame 0, so the counter must have left 0 before a showing
    // picture can get its first slice.
    ++frame_;
    showing_uploads_ = false;
}

// Takes one of four ways: a new copy in slices, a new copy at once, the rest of a started upload,
// or a fresh upload after a revision change. A sliced copy has mipmaps whatever the argument says,
// and a copy that has them keeps them for callers that ask for none.
GLuint GpuResources::texture(const Texture* texture, bool mipmaps) {
    if (texture == nullptr) return white_.get();
    auto gpu = std::static_pointer_cast<GpuTexture>(texture->gpu);
    if (!gpu || gpu->owner.lock() != alive_) {
        // With a full chain of halved levels, 512x512 takes about 1.33 MiB and goes up at once,
        // while 1024x1024 takes about 5.33 MiB and exceeds the 2 MiB slice.
        if (!texture->image().empty() && !texture->smaller_levels().empty() &&
            bytes_with_levels(*texture) > kShowingSliceBytes) {
            gpu = allocate_levels(*texture);
            gpu->coarse_first = true;
            gpu->next_level = static_cast<int>(texture->smaller_levels().size());
            // Sampling starts at the smallest level, since the finer ones have storage but no
            // pixels yet. continue_upload lowers this base as levels fill.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, gpu->next_level);
            texture->gpu = gpu;
            continue_showing(*gpu, *texture);
            return gpu->name.get();
        }
        gpu = std::make_shared<GpuTexture>();
        gpu->owner = alive_;
        gpu->name = GlName(GlKind::texture);
        upload_image(*gpu, *texture);
        texture->gpu = gpu;
    } else if (gpu->next_level >= 0 && gpu->revision == texture->revision()) {
        if (gpu->coarse_first) {
            continue_showing(*gpu, *texture);
        } else {
            continue_upload(*gpu, *texture, SIZE_MAX);  // shows now: the rest at once
        }
    } else if (gpu->revision != texture->revision()) {
        // Into fresh storage: writing over the old would wait for the draws still reading it
        // (the glyph atlas is read by the frame before, which the rasteriser may be drawing).
        gpu->name = GlName(GlKind::texture);
        gpu->size = glm::ivec2(0);
        upload_image(*gpu, *texture);
    }
    // A copy still in slices is left out, as its levels are already allocated and on their way.
    // upload_image clears mipmapped, so a changed picture gets a new chain here.
    if (mipmaps && !gpu->mipmapped && gpu->next_level < 0) upload_smaller_levels(*gpu, *texture);
    return gpu->name.get();
}

// One slice a frame, however many draws use the picture.
void GpuResources::continue_showing(GpuTexture& gpu, const Texture& texture) {
    // For a 1024x1024 picture with all its levels, the first frame copies every smaller level and
    // 171 rows of the full picture, the second 512 rows and the third the last 341.
    if (gpu.sliced_in_frame != frame_) {
        gpu.sliced_in_frame = frame_;
        continue_upload(gpu, texture, kShowingSliceBytes);
    }
    // Also set by draws that copied nothing this frame, and not set by the slice that completes
    // the picture.
    if (gpu.next_level >= 0) showing_uploads_ = true;
}

// Level by level from the CPU, never glGenerateMipmap: Mesa's llvmpipe compiles code for its
// first call in a process that its shader cache does not keep (over 100 ms on one frame).
// Pictures come with their levels made by the decoding workers; the few others (small ones
// the game makes) have theirs made here.
void GpuResources::upload_smaller_levels(GpuTexture& gpu, const Texture& texture) const {
    std::vector<Image> made;
    const std::vector<Image>* levels = &texture.smaller_levels();
    if (levels->empty() || gpu.size != glm::ivec2(texture.width(), texture.height())) {
        made = mip_chain(gpu.size == glm::ivec2(1) ? Image{} : texture.image());
        levels = &made;
    }
    glBindTexture(GL_TEXTURE_2D, gpu.name.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    for (const Image& image : *levels) {
        ++level;
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.rgba.data());
    }
    // Ends the chain at the last level given: an 8x4 picture with levels 4x2, 2x1 and 1x1 gets 3.
    // If there are none it stays 0 and filtering stays without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    set_linear_filtering(level > 0);
    // Set even when no level was added, so that the next draw does not try again.
    gpu.mipmapped = true;
}

// Call it again until it returns true, which also covers pictures left to their first use. A
// budget of 0 copies nothing; any other copies at least one row.
bool GpuResources::upload_ahead(const Texture& texture, std::size_t budget_bytes) {
    auto gpu = std::static_pointer_cast<GpuTexture>(texture.gpu);
    if (gpu && gpu->owner.lock() == alive_) {
        // Complete, or changed since: a use uploads it as usual.
        if (gpu->next_level < 0 || gpu->revision != texture.revision()) return true;
    } else {
        if (texture.image().empty() || texture.smaller_levels().empty()) {
            return true;  // a use makes what it needs
        }
        gpu = allocate_levels(texture);
        // Marks the copy as unfinished and starts at the full picture. If it is drawn before the
        // end, texture() copies all that is left, because coarse_first is false.
        gpu->next_level = 0;
        texture.gpu = gpu;
    }
    continue_upload(*gpu, texture, budget_bytes);
    return gpu->next_level < 0;
}

// Storage for the picture and all its levels, none of them filled yet.
std::shared_ptr<GpuTexture> GpuResources::allocate_levels(const Texture& texture) const {
    // The caller must set next_level afterwards: its default of -1 means complete, and the
    // unfilled levels would be drawn.
    auto gpu = std::make_shared<GpuTexture>();
    gpu->owner = alive_;
    gpu->name = GlName(GlKind::texture);
    glBindTexture(GL_TEXTURE_2D, gpu->name.get());
    GLint level = 0;
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (const Image& smaller : texture.smaller_levels()) {
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, smaller.width, smaller.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    set_linear_filtering(true);
    gpu->size = {texture.width(), texture.height()};
    // Recorded at allocation, so a change made midway no longer matches and texture() starts over
    // instead of mixing two pictures.
    gpu->revision = texture.revision();
    gpu->next_row = 0;
    return gpu;
}

// Whole rows, at least one per call, level after level; complete once the last level is in.
void GpuResources::continue_upload(GpuTexture& gpu, const Texture& texture,
                                   std::size_t budget_bytes) const {
    // The picture must still have the revision it was allocated for, and must not be empty, as
    // row_bytes divides the budget. The callers check both.
    const std::vector<Image>& levels = texture.smaller_levels();
    glBindTexture(GL_TEXTURE_2D, gpu.name.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    while (gpu.next_level >= 0 && budget_bytes > 0) {
        const Image& image = gpu.next_level == 0
                                 ? texture.image()
                                 : levels[static_cast<std::size_t>(gpu.next_level - 1)];
        const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
        // The minimum of one row lets a budget smaller than a row make progress. At width 1000 a
        // row is 4000 bytes, so a budget of 10000 copies 2 rows, then 1 more for the remaining
        // 2000.
        const int rows = static_cast<int>(std::clamp<std::size_t>(
            budget_bytes / row_bytes, 1, static_cast<std::size_t>(image.height - gpu.next_row)));
        glTexSubImage2D(GL_TEXTURE_2D, gpu.next_level, 0, gpu.next_row, image.width, rows, GL_RGBA,
                        GL_UNSIGNED_BYTE, image.pixel(0, gpu.next_row));
        // The min stops the unsigned budget at 0; that last row may cost more than is left, and
        // wrapping would let the loop run on.
        budget_bytes -= std::min(budget_bytes, row_bytes * static_cast<std::size_t>(rows));
        gpu.next_row += rows;
        if (gpu.next_row < image.height) continue;
        gpu.next_row = 0;
        if (gpu.coarse_first) {
            // Only after the level's last row, so a half-filled level is never sampled. Going down
            // from level 0 then gives -1, which means complete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, gpu.next_level);
            --gpu.next_level;
        } else if (static_cast<std::size_t>(gpu.next_level) == levels.size()) {
            gpu.next_level = -1;
        } else {
            ++gpu.next_level;
        }
        if (gpu.next_level < 0) {
            gpu.mipmapped = true;
            gpu.coarse_first = false;
            break;
        }
    }
}

// An empty picture becomes one transparent pixel: it shows nothing.
void GpuResources::upload_image(GpuTexture& gpu, const Texture& texture) const {
    const Image& image = texture.image();
    const std::uint8_t transparent[4] = {0, 0, 0, 0};
    // Data shorter than width * height * 4 is treated as empty too, since glTexImage2D would read
    // past its end.
    const bool empty = image.empty() ||
                       image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4;
    const glm::ivec2 size = empty ? glm::ivec2(1) : glm::ivec2(image.width, image.height);
    const void* pixels = empty ? transparent : static_cast<const void*>(image.rgba.data());

    glBindTexture(GL_TEXTURE_2D, gpu.name.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // With level 0 as the only level the texture is complete by itself; upload_smaller_levels
    // raises this when a chain is wanted.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    set_linear_filtering(false);
    gpu.coarse_first = false;
    gpu.size = size;
    gpu.revision = texture.revision();
    gpu.mipmapped = false;
    gpu.next_level = -1;
}

}  // namespace mb
