#pragma once
// GPU copies of meshes and textures, made on first use and kept on the objects themselves
// (Mesh::gpu, Texture::gpu) so that they are freed with them. A texture is uploaded again when
// its revision changes. Small meshes with identical vertices and indices share one GPU copy,
// so objects that were given separate but equal meshes (one stud mesh per brick stud) still
// draw instanced: GpuMesh identity is the batching key, not Mesh identity.
//
// The GL names are deleted by whoever drops the last reference, which needs the context
// current: copies made by a GpuResources that no longer exists are given up, not deleted.
// One GpuResources (one context) at a time may draw a given mesh or texture.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/base/texture.hpp"
#include "platform/gfx/gl_name.hpp"
#include "platform/scene/mesh.hpp"

namespace mb {

// Vertex attribute locations of every mesh vertex array.
inline constexpr GLuint kAttribPosition = 0;
inline constexpr GLuint kAttribNormal = 1;
inline constexpr GLuint kAttribUv = 2;

struct GpuMesh {
    GlName vertex_array;
    GlName vertex_buffer;
    GlName index_buffer;
    GLsizei index_count = 0;
    std::weak_ptr<const int> owner;
    // Kept for meshes that may be shared by content, to compare candidates exactly.
    std::size_t content_hash = 0;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    GpuMesh() = default;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    ~GpuMesh();
};

struct GpuTexture {
    GlName name;
    unsigned revision = 0;
    glm::ivec2 size{0};
    bool mipmapped = false;
    // An upload spread over frames: the level and row to copy next; -1 once complete. Ahead of
    // use it runs from the picture down its levels; for a picture already showing, from the
    // smallest level up (coarse_first), the finest level complete being the one drawn.
    int next_level = -1;
    int next_row = 0;
    bool coarse_first = false;
    std::uint64_t sliced_in_frame = 0;
    std::weak_ptr<const int> owner;

    GpuTexture() = default;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    ~GpuTexture();
};

class GpuResources {
  public:
    GpuResources();
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    // The mesh's vertex array (attributes kAttribPosition..kAttribUv and its index buffer).
    const GpuMesh& mesh(const Mesh& mesh);
    // The texture's GL name, current with its revision; a 1x1 white texture for null.
    // With mipmaps, the texture gets a mipmap chain (kept until the next re-upload).
    GLuint texture(const Texture* texture, bool mipmaps);

    // Uploads about budget_bytes more of a mipmapped texture that is not drawn yet, so that
    // a large picture reaches the GPU a slice a frame before it shows instead of all in the
    // frame it first shows (a use finishes what is left). True once all of it is uploaded.
    bool upload_ahead(const Texture& texture, std::size_t budget_bytes);

    // A picture with its levels that shows before it was uploaded ahead (a level opened
    // finished, the image preview) and is bigger than this arrives this much a frame, from its
    // smallest level up: it shows at once, blurred, and sharpens within a few frames.
    static constexpr std::size_t kShowingSliceBytes = std::size_t{2} << 20;
    // Starts a frame; showing_uploads() then tells whether one of its pictures is still
    // arriving (the next frame must draw).
    void begin_frame();
    bool showing_uploads() const { return showing_uploads_; }

    // Largest mesh, in vertices, that is looked up by content before uploading.
    static constexpr std::size_t kShareableVertices = 4096;

  private:
    std::shared_ptr<GpuMesh> upload_mesh(const Mesh& mesh, std::size_t hash) const;
    std::shared_ptr<GpuMesh> find_shared(const Mesh& mesh, std::size_t hash);
    void upload_image(GpuTexture& gpu, const Texture& texture) const;
    void upload_smaller_levels(GpuTexture& gpu, const Texture& texture) const;
    void continue_upload(GpuTexture& gpu, const Texture& texture, std::size_t budget_bytes) const;
    std::shared_ptr<GpuTexture> allocate_levels(const Texture& texture) const;
    void continue_showing(GpuTexture& gpu, const Texture& texture);

    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    GlName white_;
    std::unordered_multimap<std::size_t, std::weak_ptr<GpuMesh>> shared_meshes_;
    std::size_t inserts_since_sweep_ = 0;
    std::uint64_t frame_ = 0;
    bool showing_uploads_ = false;
};

}  // namespace mb
