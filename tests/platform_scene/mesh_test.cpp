// Mesh primitives: sizes, bounds, and normals and winding that face outwards.

#include "platform/scene/mesh.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include "tests/platform_scene/vec_expect.hpp"

namespace mb {
namespace {

// Mesh sizes are exact to float precision.
void expect_exact(const glm::vec3& actual, const glm::vec3& expected) {
    expect_near(actual, expected, 1e-5f);
}

// Every normal is unit length and every triangle winds counter-clockwise seen from outside,
// agrees with its vertex normals and faces away from the centre (the shapes are convex).
void expect_outward(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    ASSERT_EQ(idx.size() % 3, 0u);
    for (const Vertex& vertex : v) {
        EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-5f);
        EXPECT_GE(vertex.uv.x, 0.0f);
        EXPECT_LE(vertex.uv.x, 1.0f);
        EXPECT_GE(vertex.uv.y, 0.0f);
        EXPECT_LE(vertex.uv.y, 1.0f);
    }
    const glm::vec3 centre = (mesh.aabb_min() + mesh.aabb_max()) * 0.5f;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
        ASSERT_LT(idx[i + 2], v.size());
        const glm::vec3 a = v[idx[i]].position;
        const glm::vec3 b = v[idx[i + 1]].position;
        const glm::vec3 c = v[idx[i + 2]].position;
        const glm::vec3 face = glm::cross(b - a, c - a);
        if (glm::length(face) < 1e-7f) continue;  // the tip of a cone
        const glm::vec3 middle = (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(face, middle - centre), 0.0f) << "triangle " << i / 3;
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_GT(glm::dot(face, v[idx[i + k]].normal), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(Mesh, Box) {
    for (const glm::vec3 size : {glm::vec3(1, 2, 3), glm::vec3(8.2f, 0.08f, 8.2f)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << "x" << size.z);
        const auto box = Mesh::box(size);
        EXPECT_EQ(box->vertices().size(), 24u);
        EXPECT_EQ(box->indices().size(), 36u);
        expect_exact(box->aabb_min(), -size * 0.5f);
        expect_exact(box->aabb_max(), size * 0.5f);
        expect_outward(*box);
    }
}

TEST(Mesh, Cylinder) {
    struct Case {
        float top, bottom, height;
        int segments;
    };
    const Case cases[] = {
        {0.072f, 0.072f, 0.0792f, 16},  // a plate stud
        {0.2f, 0.5f, 1.0f, 24},         // wider at the bottom
        {0.5f, 0.2f, 2.0f, 8},          // wider at the top
        {0.0f, 0.5f, 1.0f, 12},         // a cone: no top cap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "/" << c.bottom << "/" << c.height);
        const auto mesh = Mesh::cylinder(c.top, c.bottom, c.height, c.segments);
        const float r = std::max(c.top, c.bottom);
        expect_exact(mesh->aabb_min(), {-r, -c.height / 2, -r});
        expect_exact(mesh->aabb_max(), {r, c.height / 2, r});
        expect_outward(*mesh);
        // Side normals lean up where the side narrows upwards, down where it widens.
        for (const Vertex& v : mesh->vertices()) {
            if (std::abs(v.normal.y) > 0.999f) continue;  // cap
            EXPECT_EQ(v.normal.y > 0.0f, c.top < c.bottom);
        }
    }
}

TEST(Mesh, QuadFacesPlusZUpright) {
    const auto quad = Mesh::quad({8.0f, 4.0f});
    ASSERT_EQ(quad->vertices().size(), 4u);
    EXPECT_EQ(quad->indices().size(), 6u);
    expect_exact(quad->aabb_min(), {-4, -2, 0});
    expect_exact(quad->aabb_max(), {4, 2, 0});
    for (const Vertex& v : quad->vertices()) {
        expect_exact(v.normal, {0, 0, 1});
        // Pictures are stored top row first: v = 0 at the top, u = 0 at the left.
        EXPECT_FLOAT_EQ(v.uv.x, v.position.x > 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(v.uv.y, v.position.y > 0 ? 0.0f : 1.0f);
    }
    const auto& v = quad->vertices();
    const auto& i = quad->indices();
    for (std::size_t t = 0; t < i.size(); t += 3) {
        const glm::vec3 face = glm::cross(v[i[t + 1]].position - v[i[t]].position,
                                          v[i[t + 2]].position - v[i[t]].position);
        EXPECT_GT(face.z, 0.0f);
    }
}

}  // namespace
}  // namespace mb
