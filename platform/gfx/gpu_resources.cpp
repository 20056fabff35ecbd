// Mesh and texture uploads, content sharing of small meshes; see gpu_resources.hpp.

#include "platform/gfx/gpu_resources.hpp"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>

namespace mb {

namespace {

template <class T>
std::string_view bytes_of(const std::vector<T>& items) {
    return {reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T)};
}

std::size_t content_hash(const Mesh& mesh) {
    // The golden-ratio constant of hash mixing, cut to the width of size_t.
    constexpr auto kMix = static_cast<std::size_t>(0x9e3779b97f4a7c15ULL);
    std::hash<std::string_view> hasher;
    std::size_t hash = hasher(bytes_of(mesh.vertices()));
    return hash ^ (hasher(bytes_of(mesh.indices())) + kMix + (hash << 6) + (hash >> 2));
}

template <class T>
bool same_content(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Gives the names up instead of deleting them once their context is gone.
void release_if_orphaned(const std::weak_ptr<const int>& owner,
                         std::initializer_list<GlName*> names) {
    if (!owner.expired()) return;
    for (GlName* name : names) name->release();
}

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

GpuResources::~GpuResources() = default;

const GpuMesh& GpuResources::mesh(const Mesh& mesh) {
    if (auto gpu = std::static_pointer_cast<GpuMesh>(mesh.gpu);
        gpu && gpu->owner.lock() == alive_) {
        return *gpu;
    }
    const bool shareable = mesh.vertices().size() <= kShareableVertices;
    const std::size_t hash = shareable ? content_hash(mesh) : 0;
    std::shared_ptr<GpuMesh> gpu = shareable ? find_shared(mesh, hash) : nullptr;
    if (!gpu) {
        gpu = upload_mesh(mesh, hash);
        if (shareable) {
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
    if (inserts_since_sweep_ > 256) {
        std::erase_if(shared_meshes_, [](const auto& entry) { return entry.second.expired(); });
        inserts_since_sweep_ = 0;
    }
    auto [first, last] = shared_meshes_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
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
    glBindVertexArray(0);
    return gpu;
}

GLuint GpuResources::texture(const Texture* texture, bool mipmaps) {
    if (texture == nullptr) return white_.get();
    auto gpu = std::static_pointer_cast<GpuTexture>(texture->gpu);
    if (!gpu || gpu->owner.lock() != alive_) {
        gpu = std::make_shared<GpuTexture>();
        gpu->owner = alive_;
        gpu->name = GlName(GlKind::texture);
        upload_image(*gpu, *texture);
        texture->gpu = gpu;
    } else if (gpu->revision != texture->revision()) {
        upload_image(*gpu, *texture);
    }
    if (mipmaps && !gpu->mipmapped) {
        glBindTexture(GL_TEXTURE_2D, gpu->name.get());
        glGenerateMipmap(GL_TEXTURE_2D);
        set_linear_filtering(true);
        gpu->mipmapped = true;
    }
    return gpu->name.get();
}

// An empty picture becomes one transparent pixel: it shows nothing.
void GpuResources::upload_image(GpuTexture& gpu, const Texture& texture) const {
    const Image& image = texture.image();
    const std::uint8_t transparent[4] = {0, 0, 0, 0};
    const bool empty = image.empty() ||
                       image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4;
    const glm::ivec2 size = empty ? glm::ivec2(1) : glm::ivec2(image.width, image.height);
    const void* pixels = empty ? transparent : static_cast<const void*>(image.rgba.data());

    glBindTexture(GL_TEXTURE_2D, gpu.name.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (size == gpu.size) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    set_linear_filtering(false);
    gpu.size = size;
    gpu.revision = texture.revision();
    gpu.mipmapped = false;
}

}  // namespace mb
