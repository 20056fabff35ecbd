#pragma once
// The triangles of a frame as the independent flat floor draws them: world-space positions
// with a colour per vertex and the camera's view-projection, written by the game's frame bench
// and read by bench_flat_floor, which links nothing of the game. Native byte order; the
// machine that writes the file reads it.
//
//   "MBFLAT1\n", float view_projection[16], uint32 vertex_count, then per vertex
//   float x, y, z, r, g, b, a (three vertices a triangle)

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace mb::bench {

struct FlatMesh {
    float view_projection[16] = {};
    std::vector<float> vertices;  // 7 floats each
};

inline constexpr char kFlatMeshMagic[8] = {'M', 'B', 'F', 'L', 'A', 'T', '1', '\n'};
inline constexpr std::size_t kFlatVertexFloats = 7;

inline bool write_flat_mesh(const std::string& path, const FlatMesh& mesh) {
    std::ofstream out(path, std::ios::binary);
    const auto count = static_cast<std::uint32_t>(mesh.vertices.size() / kFlatVertexFloats);
    out.write(kFlatMeshMagic, sizeof kFlatMeshMagic);
    out.write(reinterpret_cast<const char*>(mesh.view_projection), sizeof mesh.view_projection);
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(mesh.vertices.data()),
              static_cast<std::streamsize>(mesh.vertices.size() * sizeof(float)));
    return static_cast<bool>(out);
}

inline bool read_flat_mesh(const std::string& path, FlatMesh& mesh) {
    std::ifstream in(path, std::ios::binary);
    char magic[sizeof kFlatMeshMagic] = {};
    std::uint32_t count = 0;
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(mesh.view_projection), sizeof mesh.view_projection);
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    if (!in || std::memcmp(magic, kFlatMeshMagic, sizeof magic) != 0) return false;
    mesh.vertices.resize(static_cast<std::size_t>(count) * kFlatVertexFloats);
    in.read(reinterpret_cast<char*>(mesh.vertices.data()),
            static_cast<std::streamsize>(mesh.vertices.size() * sizeof(float)));
    return static_cast<bool>(in);
}

}  // namespace mb::bench
