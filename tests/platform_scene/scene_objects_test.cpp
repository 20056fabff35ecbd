// Camera rays and projection, light direction and falloff.

#include "platform/scene/scene_objects.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include <glm/mat3x3.hpp>
#include <glm/trigonometric.hpp>
#include "tests/platform_scene/vec_expect.hpp"

namespace mb {
namespace {

// Checks the geometry of the camera and the lights against values computed separately. The camera
// tests share one pose, tilted down by 22 degrees, and send pixels through ray_through, comparing
// the rays with the view axis, the field of view, unproject and the view matrix. Pixels start at
// the top left with y growing downwards, whereas camera axes have y up. The light tests cover the
// shining direction under a turned parent and the fading with distance.
const glm::vec2 kViewport{540.0f, 960.0f};

class CameraRays : public testing::Test {
  protected:
    CameraRays() {
        camera.position = {0.0f, 3.2f, 7.5f};
        camera.rotation_degrees = {-22.0f, 0.0f, 0.0f};
        camera.fov_degrees = 60.0f;
    }
    // A world direction in the camera's own axes.
    glm::vec3 to_camera_axes(const glm::vec3& d) const {
        // For a pure rotation the transpose is the inverse, so this takes a world direction back
        // into camera axes. It holds only while the camera's transform has no scale.
        return glm::transpose(glm::mat3(camera.global_transform())) * d;
    }
    Camera3D camera;
};

TEST_F(CameraRays, CentreRayIsTheViewAxis) {
    const Ray ray = camera.ray_through(kViewport * 0.5f, kViewport);
    expect_near(ray.origin, camera.position);
    const float pitch = glm::radians(-22.0f);
    expect_near(ray.direction, {0.0f, std::sin(pitch), -std::cos(pitch)});
}

TEST_F(CameraRays, CornerRaysSpanTheFieldOfView) {
    // fov_degrees is the full vertical angle, so half of 60 is used. That gives tan_y of about
    // 0.577, and the 540 by 960 viewport narrows tan_x to about 0.325.
    const float tan_y = std::tan(glm::radians(30.0f));
    const float tan_x = tan_y * kViewport.x / kViewport.y;
    struct Corner {
        glm::vec2 pixel;
        float sx, sy;  // expected signs in camera axes: +x right, +y up
    };
    const Corner corners[] = {
        {{0, 0}, -1, 1}, {{540, 0}, 1, 1}, {{0, 960}, -1, -1}, {{540, 960}, 1, -1}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c.pixel.x << "," << c.pixel.y);
        const Ray ray = camera.ray_through(c.pixel, kViewport);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        const glm::vec3 d = to_camera_axes(ray.direction);
        // The camera looks along -z, so the divisions below make sense only for a negative z.
        ASSERT_LT(d.z, 0.0f);
        EXPECT_NEAR(d.x / -d.z, c.sx * tan_x, 1e-4f);
        EXPECT_NEAR(d.y / -d.z, c.sy * tan_y, 1e-4f);
    }
}

TEST_F(CameraRays, LookAtPutsTargetInTheCentre) {
    camera.position = {2.0f, 5.0f, 6.0f};
    const glm::vec3 target{-1.0f, 0.5f, -2.0f};
    camera.look_at(target);
    const Ray ray = camera.ray_through(kViewport * 0.5f, kViewport);
    const glm::vec3 to_target = target - ray.origin;
    // This finds the point on the ray's line nearest to the target. It equals the target only if
    // the line passes through it, whatever the distance.
    const float along = glm::dot(to_target, ray.direction);
    expect_near(ray.origin + ray.direction * along, target);
}

TEST_F(CameraRays, UnprojectInvertsRayThrough) {
    const glm::vec2 pixels[] = {{0, 0}, {540, 960}, {100, 700}, {270, 480}, {513.5f, 12.25f}};
    for (const glm::vec2& pixel : pixels) {
        SCOPED_TRACE(testing::Message() << pixel.x << "," << pixel.y);
        const Ray ray = camera.ray_through(pixel, kViewport);
        glm::vec2 out{-1.0f};
        ASSERT_TRUE(camera.unproject(ray.origin + ray.direction * 7.0f, kViewport, out));
        EXPECT_NEAR(out.x, pixel.x, 1e-2f);
        EXPECT_NEAR(out.y, pixel.y, 1e-2f);
    }
    glm::vec2 out;
    // The point lies one unit behind the camera. A plain perspective division would still produce
    // a pixel for it, so unproject has to report failure.
    EXPECT_FALSE(camera.unproject(
        camera.position - camera.ray_through(kViewport * 0.5f, kViewport).direction, kViewport,
        out));
}

TEST_F(CameraRays, ViewMatrixUndoesTheCameraPose) {
    const glm::vec3 in_front =
        camera.ray_through(kViewport * 0.5f, kViewport).direction * 4.0f + camera.position;
    expect_near(glm::vec3(camera.view_matrix() * glm::vec4(in_front, 1.0f)), {0, 0, -4});
}

TEST(Lights, DirectionalShinesAlongGlobalMinusZ) {
    auto light = std::make_shared<DirectionalLight3D>();
    light->rotation_degrees = {-42.0f, -28.0f, 0.0f};
    expect_near(light->direction(), {0.349f, -0.669f, -0.656f}, 1e-3f);

    auto world = std::make_shared<Node3D>();
    world->rotation_degrees = {0.0f, 180.0f, 0.0f};
    world->scale = glm::vec3(3.0f);
    world->add_child(light);
    // The half turn about y flips the signs of x and z. The parent's scale of 3 must not lengthen
    // the direction.
    expect_near(light->direction(), {-0.349f, -0.669f, 0.656f}, 1e-3f);
}

TEST(Lights, OmniFalloff) {
    OmniLight3D light;
    light.range = 12.0f;
    EXPECT_FLOAT_EQ(light.attenuation_at(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(light.attenuation_at(1.0f),
                    std::pow(1.0f - std::pow(1.0f / 12.0f, 4.0f), 2.0f));
    // Halfway out, d / range is 1/2 and its fourth power 1/16, so the squared window 0.87890625 is
    // divided by the distance 6, giving about 0.146.
    EXPECT_FLOAT_EQ(light.attenuation_at(6.0f), 0.87890625f / 6.0f);  // (1 - 1/16)^2 / 6
    EXPECT_FLOAT_EQ(light.attenuation_at(12.0f), 0.0f);
    EXPECT_FLOAT_EQ(light.attenuation_at(30.0f), 0.0f);
    float previous = 1.0f;
    // Steps of 0.5 are exact in floats, so this runs from 0.5 to 11.5 and stops short of the
    // range, where the light is already 0.
    for (float d = 0.5f; d < 12.0f; d += 0.5f) {
        const float a = light.attenuation_at(d);
        EXPECT_LT(a, previous) << d;
        previous = a;
    }
}

}  // namespace
}  // namespace mb
