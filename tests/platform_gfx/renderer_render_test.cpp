// Real frames on Mesa through SDL's offscreen driver, probed pixel by pixel: lighting, blending
// and its order, the 2D layer (rounded rectangles, images, clips), instancing and the lifetime
// of GPU copies. Colours are compared with a tolerance of a few 8-bit steps.

#include "platform/gfx/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/deferred_queue.hpp"
#include "platform/gfx/gl_program.hpp"
#include "platform/gfx/gl_window.hpp"
#include "platform/io/image_scale.hpp"

namespace mb {
namespace {

// Builds small scenes and 2D draw lists, renders them in a real GL context and compares captured
// pixels and draw statistics with values worked out by hand. Helpers put quads, boxes and lights
// into a Scene; the fixture owns the window, renderer, scene and 2D list, and its render() draws
// both and reads the frame back. A test fills scene or ui, renders, probes points with color_near
// and reads stats() for the frame just drawn. Meshes need a camera on the scene, while the
// background and the 2D list do without one.
constexpr int kSize = 256;
// With an even size the exact middle falls between pixels; this is the one just right of and below
// it.
constexpr glm::ivec2 kCentre{kSize / 2, kSize / 2};
const glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Maps bytes 0 to 255 onto 0 to 1. Row 0 is the top of the frame, as the gradient test shows.
glm::vec4 pixel_at(const Image& image, glm::ivec2 at) {
    const std::uint8_t* p = image.pixel(at.x, at.y);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Compares red, green and blue one by one and leaves alpha out. The default tolerance allows about
// ten 8-bit steps (0.04 * 255 = 10.2). Returning an AssertionResult lets a failed EXPECT_TRUE
// print the position and both colours, and lets other code count mismatches by testing it as a
// bool.
testing::AssertionResult color_near(const Image& image, glm::ivec2 at, const glm::vec3& expected,
                                    float tolerance = 0.04f) {
    const glm::vec4 actual = pixel_at(image, at);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(actual[c] - expected[c]) > tolerance) {
            return testing::AssertionFailure()
                   << "pixel (" << at.x << ", " << at.y << ") is (" << actual.x << ", " << actual.y
                   << ", " << actual.z << "), expected (" << expected.x << ", " << expected.y
                   << ", " << expected.z << ")";
        }
    }
    return testing::AssertionSuccess();
}

// Lets a case name just what differs from a white, lit, opaque, one-sided, matte surface.
// Designated initialisers have to follow the order of these fields, so moving one breaks the
// callers.
struct MaterialLook {
    glm::vec4 albedo{1.0f};
    bool unshaded = false;
    bool transparent = false;
    bool double_sided = false;
    float roughness = 1.0f;
    TexturePtr texture = nullptr;
};

// Makes a new material on each call, so two calls with equal looks still give separate objects.
// The texture pointer is shared, not the pixels copied.
MaterialPtr make_material(const MaterialLook& look) {
    auto material = std::make_shared<Material>();
    material->albedo = look.albedo;
    material->unshaded = look.unshaded;
    material->transparent = look.transparent;
    material->double_sided = look.double_sided;
    material->roughness = look.roughness;
    material->texture = look.texture;
    return material;
}

// The scene tree keeps the object alive, so callers may drop the returned pointer; it is there for
// tests that go on to change or move the object. Rotation is in degrees.
std::shared_ptr<MeshInstance3D> add_object(Scene& scene, MeshPtr mesh, MaterialPtr material,
                                           const glm::vec3& position,
                                           const glm::vec3& rotation = glm::vec3(0.0f)) {
    auto object = scene.root->make_child<MeshInstance3D>();
    object->mesh = std::move(mesh);
    object->material = std::move(material);
    object->position = position;
    object->rotation_degrees = rotation;
    return object;
}

// Unrotated, the quad faces +z and so the camera; 180 degrees about y turns its back to it. A
// larger z is nearer to the camera.
void add_quad(Scene& scene, const MaterialLook& look, float z,
              const glm::vec3& rotation = glm::vec3(0.0f)) {
    add_object(scene, Mesh::quad({2.0f, 2.0f}), make_material(look), {0.0f, 0.0f, z}, rotation);
}

// A 2-unit box whose +z face looks at the camera from 4 units away.
void add_red_box(Scene& scene, float roughness = 1.0f) {
    add_object(scene, Mesh::box(glm::vec3(2.0f)),
               make_material({.albedo = {1.0f, 0.0f, 0.0f, 1.0f}, .roughness = roughness}),
               glm::vec3(0.0f));
}

// Without rotation the light travels along -z, straight onto faces that look at the camera; a
// negative x rotation makes it come from above.
void add_sun(Scene& scene, const glm::vec3& rotation, float energy) {
    auto sun = scene.root->make_child<DirectionalLight3D>();
    sun->rotation_degrees = rotation;
    sun->energy = energy;
}

// Energy and colour stay at their defaults, so a case varies just where the light stands and how
// far it reaches.
void add_omni(Scene& scene, const glm::vec3& position, float range) {
    auto omni = scene.root->make_child<OmniLight3D>();
    omni->position = position;
    omni->range = range;
}

// Texels run row by row from the top. The list may not be longer than width times height, since
// each entry is written at its own index.
TexturePtr make_texture(int width, int height, const std::vector<glm::u8vec4>& texels) {
    Image image(width, height);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        for (int c = 0; c < 4; ++c) image.rgba[i * 4 + c] = texels[i][c];
    }
    return std::make_shared<Texture>(std::move(image));
}

class RendererRender : public testing::Test {
  protected:
    // On black, an object that is not drawn leaves zero in each colour channel, and a
    // half-transparent one shows exactly half its colour.
    RendererRender() {
        scene.background_top = kBlack;
        scene.background_bottom = kBlack;
    }

    // The camera looks along -z. From z = 5 the front face of a 2-unit box at the origin, at z =
    // 1, is 4 units away.
    void add_camera(const glm::vec3& position = {0.0f, 0.0f, 5.0f}) {
        auto camera = scene.root->make_child<Camera3D>();
        camera->position = position;
        scene.camera = camera;
    }

    // Each call is one frame, which matters to tests of uploads that spread over frames. The
    // statistics read afterwards belong to this frame.
    Image render() {
        renderer.render(scene, ui, {kSize, kSize});
        return renderer.capture();
    }
    // The background counts as a scene draw, so it does not show up here.
    int ui_draw_calls() const {
        return renderer.stats().draw_calls - renderer.stats().scene_draw_calls;
    }

    // Declared before the renderer so that the context exists when the renderer is made and is
    // still there when it is destroyed: members are built in this order and torn down in reverse.
    GlWindow gl{{kSize, kSize}};
    Renderer renderer;
    Scene scene;
    DrawList ui;
};

// ---- The scene ----------------------------------------------------------------------------

struct SurfaceCase {
    const char* name;
    // Adds objects and lights alone; the camera and the black background are already in place when
    // it runs.
    std::function<void(Scene&)> build;
    glm::vec3 expected;  // at the centre of the frame
};

// Lighting adds up in linear light (the square of a stored colour) and is shown as its square
// root; the red albedo is 1 either way. Ambient light is 0.25.
// Light above 0.6 is compressed smoothly toward 1.
float shown(float linear) {
    // Both branches meet at 0.6 with the same value and slope, so there is no visible step. For
    // example 0.25 shows as 0.5, while 0.957 is first pressed down to 0.836 and then shows as
    // 0.91.
    constexpr float kShoulder = 0.6f;
    if (linear > kShoulder) {
        linear = kShoulder +
                 (1.0f - kShoulder) * (1.0f - std::exp(-(linear - kShoulder) / (1.0f - kShoulder)));
    }
    return std::sqrt(linear);
}

const SurfaceCase kSurfaceCases[] = {
    {"ambient only", [](Scene& s) { add_red_box(s); }, {shown(0.25f), 0.0f, 0.0f}},
    {"directional light from above and in front",
     [](Scene& s) {
         // The front face's normal is +z and the light meets it at 45 degrees, so it adds cos 45 =
         // 0.707 to the ambient 0.25. Green and blue stay 0 because the albedo has none and the
         // surface is matte.
         add_red_box(s);
         add_sun(s, {-45.0f, 0.0f, 0.0f}, 1.0f);  // travels along (0, -0.71, -0.71)
     },
     {shown(0.25f + 0.707f), 0.0f, 0.0f}},
    {"matte surface has no highlight",
     [](Scene& s) {
         // Light straight onto the face adds its full 0.5 to the ambient 0.25. A highlight would
         // be white and would lift green and blue above 0.
         add_red_box(s, 1.0f);
         add_sun(s, glm::vec3(0.0f), 0.5f);
     },
     {shown(0.75f), 0.0f, 0.0f}},
    // Highlights are computed at the vertices too: at the face's corners the half vector
    // makes cos 0.9856 with the normal, to the power 43.4 (roughness 0.26) that is 0.532 of
    // the full highlight 0.35 * 0.74^2 * 0.5 = 0.096.
    {"glossy surface has a modest white highlight",
     [](Scene& s) {
         // The centre gets the corners' interpolated highlight, 0.096 * 0.532 = 0.051. It is added
         // to all three channels, whatever the albedo, so green and blue show the root of 0.051,
         // about 0.23.
         add_red_box(s, 0.26f);
         add_sun(s, glm::vec3(0.0f), 0.5f);
     },
     {shown(0.75f + 0.051f), shown(0.051f), shown(0.051f)}},
    // Omni light is computed at the vertices: at the face's corners, 2.45 units from the light,
    // falloff (1 - 0.61^4)^2 / 2.45 = 0.301 and incidence 0.82.
    {"omni light within range, attenuated",
     [](Scene& s) {
         // The four corners are equally far from the light, so the interpolated centre has their
         // value: 0.301 * 0.82 = 0.247. The 0.61 in the falloff is the distance 2.45 over the
         // range 4. Lighting each pixel instead would make the centre, just 2 units away, brighter
         // than expected here.
         add_red_box(s);
         add_omni(s, {0.0f, 0.0f, 3.0f}, 4.0f);
     },
     {shown(0.25f + 0.247f), 0.0f, 0.0f}},
    {"omni light out of range",
     [](Scene& s) {
         // Even the nearest point of the face is 2 units from the light, beyond its range of 1.5,
         // so ambient light alone is left.
         add_red_box(s);
         add_omni(s, {0.0f, 0.0f, 3.0f}, 1.5f);
     },
     {shown(0.25f), 0.0f, 0.0f}},
    {"unshaded ignores lights",
     [](Scene& s) {
         // An unshaded colour is shown as stored: neither ambient light nor the curve in shown()
         // touches it, so 1 stays 1 with or without the sun.
         add_quad(s, {.albedo = {1.0f, 0.0f, 0.0f, 1.0f}, .unshaded = true}, 0.0f);
         add_sun(s, glm::vec3(0.0f), 1.0f);
     },
     {1.0f, 0.0f, 0.0f}},
    {"texture multiplies albedo",
     [](Scene& s) {
         // The single yellow texel (1, 1, 0) times the albedo (1, 0.5, 1) gives (1, 0.5, 0).
         // Leaving the quad unshaded keeps lighting out of the product.
         add_quad(s,
                  {.albedo = {1.0f, 0.5f, 1.0f, 1.0f},
                   .unshaded = true,
                   .texture = make_texture(1, 1, {{255, 255, 0, 255}})},
                  0.0f);
     },
     {1.0f, 0.5f, 0.0f}},
    {"back face culled",
     [](Scene& s) {
         // Unshaded red would show at full strength from any side that is drawn, so black at the
         // centre means the back face was dropped.
         add_quad(s, {.albedo = {1.0f, 0.0f, 0.0f, 1.0f}, .unshaded = true}, 0.0f,
                  {0.0f, 180.0f, 0.0f});
     },
     {0.0f, 0.0f, 0.0f}},
    {"double-sided back face lit as seen",
     [](Scene& s) {
         add_quad(s, {.albedo = {1.0f, 0.0f, 0.0f, 1.0f}, .double_sided = true}, 0.0f,
                  {0.0f, 180.0f, 0.0f});
         // The sun shines on the side the camera sees, so the normal has to be turned toward the
         // viewer. Then the back gets 0.25 + 0.5 like a front face; with the mesh's own normal it
         // would keep the ambient light alone and show 0.5.
         add_sun(s, glm::vec3(0.0f), 0.5f);
     },
     {shown(0.75f), 0.0f, 0.0f}},
    {"blended over opaque mixes",
     [](Scene& s) {
         // Half blue over white: 0.5 * (0, 0, 1) + 0.5 * (1, 1, 1) = (0.5, 0.5, 1). Stored colours
         // are blended as they are, not in linear light.
         add_quad(s, {.albedo = {1.0f, 1.0f, 1.0f, 1.0f}, .unshaded = true}, 0.0f);
         add_quad(s, {.albedo = {0.0f, 0.0f, 1.0f, 0.5f}, .unshaded = true, .transparent = true},
                  1.0f);
     },
     {0.5f, 0.5f, 1.0f}},
    {"blended behind opaque hidden, though added first",
     [](Scene& s) {
         // The white quad is nearer and must win outright. Blending the blue one over it without
         // regard to depth would leave (0.5, 0.5, 1).
         add_quad(s, {.albedo = {0.0f, 0.0f, 1.0f, 0.5f}, .unshaded = true, .transparent = true},
                  -1.0f);
         add_quad(s, {.albedo = {1.0f, 1.0f, 1.0f, 1.0f}, .unshaded = true}, 0.0f);
     },
     {1.0f, 1.0f, 1.0f}},
    {"blended drawn back to front, whatever the tree order",
     [](Scene& s) {
         // The blue quad is nearer but added first. Red over black gives 0.5 red, then blue over
         // that gives (0.25, 0, 0.5); in tree order the result would be (0.5, 0, 0.25).
         add_quad(s, {.albedo = {0.0f, 0.0f, 1.0f, 0.5f}, .unshaded = true, .transparent = true},
                  1.0f);
         add_quad(s, {.albedo = {1.0f, 0.0f, 0.0f, 0.5f}, .unshaded = true, .transparent = true},
                  0.0f);
     },
     {0.25f, 0.0f, 0.5f}},
    {"opaque alpha has no effect",
     [](Scene& s) {
         // Without the transparent flag the alpha of 0.3 is neither blended nor written to the
         // frame, so green stays full and the frame's alpha stays 1.
         add_quad(s, {.albedo = {0.0f, 1.0f, 0.0f, 0.3f}, .unshaded = true}, 0.0f);
     },
     {0.0f, 1.0f, 0.0f}},
};

TEST_F(RendererRender, SurfacesAtTheCentre) {
    for (const SurfaceCase& c : kSurfaceCases) {
        SCOPED_TRACE(c.name);
        // A new scene drops the last case's objects, lights and camera, and its background with
        // them, so all of these are set up again. The renderer stays, and a case must not be
        // disturbed by what it drew before.
        scene = Scene{};
        scene.background_top = kBlack;
        scene.background_bottom = kBlack;
        add_camera();
        c.build(scene);
        const Image frame = render();
        EXPECT_TRUE(color_near(frame, kCentre, c.expected));
        EXPECT_NEAR(pixel_at(frame, kCentre).w, 1.0f, 0.01f) << "the frame stays opaque";
    }
}

// Scene textures are minified through mipmaps, and those a picture came with (made by the
// decoding workers) are the ones used: here they are red under a white picture. A picture
// without any has its levels made from its pixels.
TEST_F(RendererRender, MipmapsArePicturesOwnLevelsOrMadeFromItsPixels) {
    const auto white_picture = [] {
        Image image(64, 64);
        std::fill(image.rgba.begin(), image.rgba.end(), std::uint8_t{255});
        return image;
    };
    std::vector<Image> red_levels;
    // Sides 32, 16, 8, 4, 2 and 1: the full chain below a 64-texel picture. Halving 1 gives 0,
    // which ends the loop.
    for (int side = 32; side >= 1; side /= 2) {
        Image level(side, side);
        for (std::size_t i = 0; i < level.rgba.size(); i += 4) {
            level.rgba[i] = level.rgba[i + 3] = 255;
        }
        red_levels.push_back(std::move(level));
    }
    // At z = -60 the quad is 65 units from the camera and small on screen, so a smaller level is
    // sampled; at z = 4 it is one unit away and the picture itself is used. Red can come from the
    // supplied levels alone, so the colour tells which was read.
    const struct {
        const char* name;
        TexturePtr texture;
        float z;
        glm::vec3 expected;
    } cases[] = {
        {"the picture's own levels, far",
         std::make_shared<Texture>(white_picture(), red_levels),
         -60.0f,
         {1.0f, 0.0f, 0.0f}},
        {"the picture itself, near",
         std::make_shared<Texture>(white_picture(), red_levels),
         4.0f,
         {1.0f, 1.0f, 1.0f}},
        {"levels made from the pixels, far",
         std::make_shared<Texture>(white_picture()),
         -60.0f,
         {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = Scene{};
        scene.background_top = kBlack;
        scene.background_bottom = kBlack;
        add_camera();
        add_quad(scene, {.unshaded = true, .texture = c.texture}, c.z);
        EXPECT_TRUE(color_near(render(), kCentre, c.expected, 0.06f));
    }
}

// A hidden picture (blended at alpha 0) reaches the GPU a slice a frame, and shows whole
// once it fades in, whether its upload had finished or not.
// 4 MiB: more than one frame's slice. Red above, blue below.
Image red_over_blue() {
    Image image(1024, 1024);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // Channel 0 is red and 2 is blue: rows 0 to 511 turn red and the rest blue. Two
            // different halves reveal rows that are missing or upside down, which one plain colour
            // would not.
            p[y < image.height / 2 ? 0 : 2] = 255;
            p[3] = 255;
        }
    }
    return image;
}

TEST_F(RendererRender, HiddenPicturesUploadOverFramesAndShowWhole) {
    const struct {
        const char* name;
        bool wait_for_upload;
    } cases[] = {{"upload finished first", true}, {"shown halfway through", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene = Scene{};
        scene.background_top = kBlack;
        scene.background_bottom = kBlack;
        // Near enough for the quad to reach past the probes 40 pixels above and below the centre.
        add_camera({0.0f, 0.0f, 2.4f});
        Image picture = red_over_blue();
        // The levels have to be made before the picture is moved into the texture below.
        std::vector<Image> levels = mip_chain(picture);
        const MaterialPtr material =
            make_material({.albedo = {1.0f, 1.0f, 1.0f, 0.0f},
                           .unshaded = true,
                           .transparent = true,
                           .texture = std::make_shared<Texture>(std::move(picture), levels)});
        add_object(scene, Mesh::quad({2.0f, 2.0f}), material, glm::vec3(0.0f));
        // With alpha 0 nothing of the picture can be seen, but this frame already starts its
        // upload.
        render();
        EXPECT_TRUE(renderer.has_pending_work()) << "more than one slice";
        // The case that does not wait skips the loop altogether. The limit of ten frames ends the
        // test with a failure, not a hang, should an upload never finish.
        for (int frame = 0; c.wait_for_upload && frame < 10 && renderer.has_pending_work();
             ++frame) {
            render();
        }
        // Waiting must leave nothing to do, while the other case must still be in the middle of
        // its upload for the next step to mean anything.
        EXPECT_EQ(renderer.has_pending_work(), !c.wait_for_upload);
        // The material is changed in place, and the next frame picks this up. By the end of that
        // one frame the upload must be complete, also in the case that was shown halfway.
        material->albedo.w = 1.0f;
        const Image shown = render();
        EXPECT_FALSE(renderer.has_pending_work());
        EXPECT_TRUE(color_near(shown, {kCentre.x, kCentre.y - 40}, {1.0f, 0.0f, 0.0f}, 0.06f));
        EXPECT_TRUE(color_near(shown, {kCentre.x, kCentre.y + 40}, {0.0f, 0.0f, 1.0f}, 0.06f));
    }
}

// A big picture that shows before it was uploaded (in the scene or the 2D layer) shows in its
// first frame from its smaller levels and arrives whole over the next few, a slice a frame.
TEST_F(RendererRender, APictureShownAtOnceArrivesOverFramesFromItsSmallestLevelsUp) {
    for (const bool in_2d_layer : {false, true}) {
        SCOPED_TRACE(in_2d_layer ? "2D layer" : "scene");
        scene = Scene{};
        // The 2D list is separate from the scene, so replacing the scene does not empty it.
        ui.clear();
        scene.background_top = kBlack;
        scene.background_bottom = kBlack;
        add_camera({0.0f, 0.0f, 2.4f});
        Image picture = red_over_blue();
        std::vector<Image> levels = mip_chain(picture);
        const auto texture = std::make_shared<Texture>(std::move(picture), levels);
        if (in_2d_layer) {
            ui.add(
                DrawImage{.position = {0.0f, 0.0f}, .size = {256.0f, 256.0f}, .texture = texture});
        } else {
            add_object(scene, Mesh::quad({2.0f, 2.0f}),
                       make_material({.unshaded = true, .texture = texture}), glm::vec3(0.0f));
        }
        int frames = 1;
        // Counts rendered frames, the first included, and probes each one while the upload goes
        // on. Both colours must be there from the start, so the level shown first cannot be as
        // small as a single texel. It stops when no work is left or after the eleventh frame.
        for (Image shown = render();; shown = render(), ++frames) {
            EXPECT_TRUE(color_near(shown, {kCentre.x, kCentre.y - 40}, {1.0f, 0.0f, 0.0f}, 0.06f));
            EXPECT_TRUE(color_near(shown, {kCentre.x, kCentre.y + 40}, {0.0f, 0.0f, 1.0f}, 0.06f));
            if (!renderer.has_pending_work() || frames > 10) break;
        }
        EXPECT_GT(frames, 2) << "more than a frame's slice: not all in the first frame";
        EXPECT_FALSE(renderer.has_pending_work()) << "whole within ten frames";
    }
}

TEST_F(RendererRender, BackgroundIsAVerticalGradientAndDrawnWithoutCamera) {
    scene.background_top = {1.0f, 0.0f, 0.0f, 1.0f};
    scene.background_bottom = {0.0f, 0.0f, 1.0f, 1.0f};
    add_red_box(scene);  // no camera: not drawn
    const Image frame = render();
    EXPECT_TRUE(color_near(frame, {kCentre.x, 0}, {1.0f, 0.0f, 0.0f}, 0.02f));
    EXPECT_TRUE(color_near(frame, {kCentre.x, kSize - 1}, {0.0f, 0.0f, 1.0f}, 0.02f));
    // The gradient mixes stored colours directly, so halfway down each is 0.5; mixing in linear
    // light would show about 0.71.
    EXPECT_TRUE(color_near(frame, kCentre, {0.5f, 0.0f, 0.5f}, 0.02f));
    EXPECT_EQ(renderer.stats().objects, 0);
}

TEST_F(RendererRender, ASmallerFramebufferGetsItsOwnTarget) {
    scene.background_top = {1.0f, 0.0f, 0.0f, 1.0f};
    scene.background_bottom = {0.0f, 0.0f, 1.0f, 1.0f};
    // A frame at full size comes first so that the renderer already holds a larger target when the
    // size changes.
    render();
    renderer.render(scene, ui, {128, 64});
    // The capture must take the size of the last frame, 128 by 64. The probes of the first and
    // last row check that the gradient spans the new height and is not a cut-out of the larger
    // one.
    const Image frame = renderer.capture();
    ASSERT_EQ(frame.width, 128);
    ASSERT_EQ(frame.height, 64);
    EXPECT_TRUE(color_near(frame, {64, 0}, {1.0f, 0.0f, 0.0f}, 0.03f));
    EXPECT_TRUE(color_near(frame, {64, 63}, {0.0f, 0.0f, 1.0f}, 0.03f));
}

TEST_F(RendererRender, HiddenAndQueuedObjectsAreNotDrawn) {
    add_camera();
    auto hidden_parent = scene.root->make_child<Node3D>();
    hidden_parent->visible = false;
    auto hidden = add_object(scene, Mesh::box(glm::vec3(2.0f)), make_material({.unshaded = true}),
                             glm::vec3(0.0f));
    // The box was first put under the root; this moves it below the invisible parent. Its own
    // visible flag is left alone, so what hides it is the parent's.
    hidden_parent->add_child(hidden);
    FreeQueue queue;
    // Has to be set before queue_free() is called, so that the box waits in this queue until run()
    // and is still in the tree while the frame is drawn.
    scene.root->set_free_queue(&queue);
    auto freed = add_object(scene, Mesh::box(glm::vec3(2.0f)), make_material({.unshaded = true}),
                            glm::vec3(0.0f));
    freed->queue_free();  // still in the tree until the flush
    // Both boxes are unshaded white, so either of them would turn the centre from 0 to 1.
    EXPECT_TRUE(color_near(render(), kCentre, glm::vec3(0.0f)));
    EXPECT_EQ(renderer.stats().objects, 0);
    queue.run();
}

// Counts pixels whose red lies between 0.1 and 0.9. In a picture of plain white on black those are
// blended edge pixels. The frame must be at least kSize on each side.
int partly_covered_pixels(const Image& frame) {
    int partial = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float red = pixel_at(frame, {x, y}).x;
            if (red > 0.1f && red < 0.9f) ++partial;
        }
    }
    return partial;
}

// Returns the renderer as a temporary, which is built directly in the caller's variable. A GL
// context has to be current, as for any renderer.
Renderer renderer_with(Antialiasing antialiasing) {
    RendererOptions options;
    options.antialiasing = antialiasing;
    return Renderer(options);
}

TEST_F(RendererRender, MultisampledEdgesAreAntialiased) {
    add_camera();
    // The tilt of 30 degrees makes the edges cross pixels at varying places; upright edges could
    // fall on pixel borders and leave few or no partly covered ones.
    add_quad(scene, {.unshaded = true}, 0.0f, {0.0f, 0.0f, 30.0f});
    Renderer multisampled = renderer_with(Antialiasing::multisample);
    EXPECT_EQ(multisampled.antialiasing(), Antialiasing::multisample);
    multisampled.render(scene, ui, {kSize, kSize});
    EXPECT_GT(partly_covered_pixels(multisampled.capture()), 100)
        << "a tilted white square on black has soft edges";
}

// What the automatic choice comes to on this machine's rasteriser, and that each method
// draws a lit brick on a lit plate alike away from their edges.
TEST_F(RendererRender, EveryAntialiasingMethodDrawsThePlateAndBrickAlike) {
    // Needs the fixture's context to be current. Reading the name at run time keeps the
    // expectation below right on a software rasteriser as well as on a GPU.
    const std::string gl_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(renderer.antialiasing(),
              is_software_rasteriser(gl_renderer) ? Antialiasing::none : Antialiasing::multisample);
    add_camera({0.0f, 1.5f, 5.0f});
    // The camera is 1.5 up and 5 back, and the angle down to the origin is atan(1.5 / 5), about 17
    // degrees, so it looks almost straight at the brick.
    scene.camera->rotation_degrees = {-17.0f, 0.0f, 0.0f};
    add_sun(scene, {-50.0f, -20.0f, 0.0f}, 1.0f);
    // The plate's top lies at -0.6 + 0.1 = -0.5, and so does the brick's underside at -0.1 - 0.4,
    // so the brick rests on it without a gap.
    add_object(scene, Mesh::box({4.0f, 0.2f, 4.0f}),
               make_material({.albedo = {0.2f, 0.7f, 0.2f, 1.0f}, .roughness = 0.38f}),
               {0.0f, -0.6f, 0.0f});
    add_object(scene, Mesh::box({0.8f, 0.8f, 0.8f}),
               make_material({.albedo = {1.0f, 0.85f, 0.1f, 1.0f}, .roughness = 0.26f}),
               {0.0f, -0.1f, 0.0f});
    const Image reference = render();
    const glm::vec4 brick = pixel_at(reference, {kCentre.x, kCentre.y - 10});
    // The plate's top, seen below the brick: the first green pixel down the centre column.
    auto greenish = [](const glm::vec4& c) { return c.y > c.x + 0.2f && c.y > c.z + 0.2f; };
    // Searching for the plate spares the test a fixed row that would depend on the projection. The
    // search ends at row 251 at the latest, so the four rows added next stay within the frame;
    // they move the probe away from the brick's edge, where the methods may differ.
    glm::ivec2 plate_at{kCentre.x, kCentre.y};
    while (plate_at.y < kSize - 5 && !greenish(pixel_at(reference, plate_at))) ++plate_at.y;
    plate_at.y += 4;
    const glm::vec4 plate = pixel_at(reference, plate_at);
    EXPECT_GT(brick.x, 0.5f) << "the brick is yellow";
    EXPECT_GT(brick.y, 0.4f);
    EXPECT_LT(brick.z, 0.3f);
    EXPECT_TRUE(greenish(plate)) << "the plate is green";
    // These renderers share the fixture's context and scene, and the same meshes are drawn by all
    // of them. Both probes lie inside a surface, so the method must make no difference beyond
    // 0.02.
    for (Antialiasing method : {Antialiasing::multisample, Antialiasing::none}) {
        SCOPED_TRACE(static_cast<int>(method));
        Renderer other = renderer_with(method);
        other.render(scene, ui, {kSize, kSize});
        const Image frame = other.capture();
        EXPECT_TRUE(color_near(frame, {kCentre.x, kCentre.y - 10}, glm::vec3(brick), 0.02f));
        EXPECT_TRUE(color_near(frame, plate_at, glm::vec3(plate), 0.02f));
    }
}

// ---- Instancing ---------------------------------------------------------------------------

struct InstancingCase {
    const char* name;
    bool own_materials;  // equal but for the base colour
    bool own_meshes;     // separate but equal boxes
};

TEST_F(RendererRender, EdgeShadeDarkensOnlyTheFaceBorder) {
    add_camera();
    auto material = make_material({.albedo = {1.0f, 1.0f, 1.0f, 1.0f}, .unshaded = false});
    // Half strength at the border. The scene has no light but the ambient, so the face is
    // otherwise evenly lit and any darkening comes from this setting.
    material->edge_shade = 0.5f;
    add_object(scene, Mesh::box(glm::vec3(2.0f)), material, glm::vec3(0.0f));
    const Image image = render();
    // The box's front face spans the middle of the frame; find its left edge on the centre row.
    int edge = 0;
    while (edge < kCentre.x && pixel_at(image, {edge, kCentre.y}).x < 0.05f) ++edge;
    // If the box were missing, the search would run on to the centre, and the probes after it
    // would compare background with background.
    ASSERT_LT(edge, kCentre.x);
    // One pixel in from the first lit one, to stay clear of a pixel the box covers in part. The
    // probe eight pixels in lies beyond the dark band and must match the centre.
    const float border = pixel_at(image, {edge + 1, kCentre.y}).x;
    const float inside = pixel_at(image, {edge + 8, kCentre.y}).x;
    EXPECT_NEAR(inside, pixel_at(image, kCentre).x, 0.02f);
    EXPECT_LT(border, inside * 0.8f);
}

TEST_F(RendererRender, ObjectsThatDifferOnlyInColourShareADrawCall) {
    const InstancingCase cases[] = {
        {"one mesh, one material", false, false},
        {"one mesh, a material each with its own colour", true, false},
        {"an equal mesh each, one material", false, true},
    };
    for (const InstancingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The background keeps its default colours this time, since just the counts are checked
        // and no pixel is probed.
        scene = Scene{};
        add_camera({0.0f, 0.0f, 12.0f});
        add_sun(scene, {-30.0f, 20.0f, 0.0f}, 1.0f);
        MeshPtr shared_mesh = Mesh::box(glm::vec3(0.1f));
        MaterialPtr shared_material = make_material({.roughness = 0.26f});
        for (int i = 0; i < 1500; ++i) {
            // Fifty columns and thirty rows, 0.2 apart: x runs from -5 to 4.8 and y from -3 to
            // 2.8. The boxes are 0.1 wide, so none touch.
            const glm::vec3 position(static_cast<float>(i % 50) * 0.2f - 5.0f,
                                     static_cast<float>(i / 50) * 0.2f - 3.0f, 0.0f);
            MaterialPtr material = shared_material;
            if (c.own_materials) {
                // Each object gets a material object of its own, equal but for seven shades of
                // red. Batching by material pointer would therefore need 1500 draws.
                material = shared_material->duplicate();
                material->albedo = {static_cast<float>(i % 7) / 7.0f, 0.5f, 0.5f, 1.0f};
            }
            // With own meshes each call to Mesh::box returns a new object with equal contents, so
            // batching by mesh pointer would fail the limit below.
            add_object(scene, c.own_meshes ? Mesh::box(glm::vec3(0.1f)) : shared_mesh, material,
                       position);
        }
        render();
        EXPECT_EQ(renderer.stats().objects, 1500);
        // The limit includes the background and leaves some room for splitting the 1500 objects
        // into a few draws.
        EXPECT_LE(renderer.stats().scene_draw_calls, 5);
    }
}

TEST_F(RendererRender, DifferentSurfaceSettingsDrawSeparately) {
    add_camera();
    // All three objects share this mesh, so nothing but the material can keep them apart.
    MeshPtr mesh = Mesh::box(glm::vec3(0.5f));
    add_object(scene, mesh, make_material({.roughness = 0.2f}), {-1.0f, 0.0f, 0.0f});
    add_object(scene, mesh, make_material({.roughness = 0.8f}), {1.0f, 0.0f, 0.0f});
    add_object(scene, mesh, make_material({.unshaded = true}), {0.0f, 1.0f, 0.0f});
    render();
    EXPECT_EQ(renderer.stats().scene_draw_calls, 4);  // background and three batches
}

// ---- The 2D layer -------------------------------------------------------------------------

TEST_F(RendererRender, RoundedRectangleWithBorder) {
    ui.add(DrawRect{.position = {50.0f, 50.0f},
                    .size = {100.0f, 100.0f},
                    .fill = {0.0f, 1.0f, 0.0f, 1.0f},
                    .corner_radius = 30.0f,
                    .border_color = {1.0f, 0.0f, 0.0f, 1.0f},
                    .border_width = 6.0f});
    // The shape spans 50 to 150, so the left band is 50 to 56 and the bottom band 144 to 150. The
    // corner's circle is centred at (80, 80): pixel (52, 52) is about 39 from it, beyond the
    // radius of 30, and stays black.
    const Image frame = render();
    EXPECT_TRUE(color_near(frame, {100, 100}, {0.0f, 1.0f, 0.0f})) << "fill";
    EXPECT_TRUE(color_near(frame, {52, 100}, {1.0f, 0.0f, 0.0f})) << "left border band";
    EXPECT_TRUE(color_near(frame, {100, 147}, {1.0f, 0.0f, 0.0f})) << "bottom border band";
    EXPECT_TRUE(color_near(frame, {58, 100}, {0.0f, 1.0f, 0.0f})) << "just inside the band";
    EXPECT_TRUE(color_near(frame, {52, 52}, {0.0f, 0.0f, 0.0f})) << "outside the round corner";
    EXPECT_TRUE(color_near(frame, {49, 100}, {0.0f, 0.0f, 0.0f})) << "outside the rectangle";
}

// A big panel is drawn as a rim around a flat interior: where they meet (at any fraction of a
// pixel) no pixel is blended twice or left out, and the rim keeps its border and corners.
TEST_F(RendererRender, ABigPanelsRimAndInteriorMeetWithoutASeam) {
    // On white, the half-transparent black fill shows 0.5 where it is drawn once, 0.25 where twice
    // and 1 where it is left out, so one comparison finds both kinds of fault.
    scene.background_top = scene.background_bottom = {1.0f, 1.0f, 1.0f, 1.0f};
    const glm::vec2 position{20.3f, 30.6f};
    const glm::vec2 size{200.45f, 170.2f};
    const float radius = 12.0f;
    ui.add(DrawRect{.position = position,
                    .size = size,
                    .fill = {0.0f, 0.0f, 0.0f, 0.5f},
                    .corner_radius = radius,
                    .border_color = {0.0f, 0.0f, 1.0f, 1.0f},
                    .border_width = 3.0f});
    const Image frame = render();
    // One draw for the rim and one for the interior.
    EXPECT_EQ(ui_draw_calls(), 2);
    // Every pixel between the border bands, on the middle row and column and across the
    // whole part past the corners, is the fill over white, once.
    const int x0 = static_cast<int>(position.x) + 5;
    // The ranges come to x 25 to 215 and y 35 to 195. Five pixels in from the edge clears the
    // border of 3 and the soft steps on both sides of it.
    const int x1 = static_cast<int>(position.x + size.x) - 5;
    const int y0 = static_cast<int>(position.y) + 5;
    const int y1 = static_cast<int>(position.y + size.y) - 5;
    const int corner = static_cast<int>(radius) + 1;
    int wrong = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const bool past_corners =
                (x >= x0 + corner && x <= x1 - corner) || (y >= y0 + corner && y <= y1 - corner);
            // With corner at 13, this skips pixels that are near a corner in both directions,
            // where the round border may reach. A column from 38 to 202 or a row from 48 to 182 is
            // enough to be checked.
            if (past_corners && !color_near(frame, {x, y}, glm::vec3(0.5f))) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(color_near(frame, {21, 115}, {0.0f, 0.0f, 1.0f})) << "left border";
    EXPECT_TRUE(color_near(frame, {120, 199}, {0.0f, 0.0f, 1.0f})) << "bottom border";
    EXPECT_TRUE(color_near(frame, {21, 31}, {1.0f, 1.0f, 1.0f})) << "outside the round corner";
}

// The quads stop at the pixels a soft edge reaches: an edge halfway through a pixel still
// covers half of it.
TEST_F(RendererRender, EdgesAtHalfPixelsKeepTheirHalfCoveredPixels) {
    scene.background_top = scene.background_bottom = {1.0f, 1.0f, 1.0f, 1.0f};
    // The edges lie at 10.5 and 210.5 across and at 20.5 and 170.5 down, exactly on the centres of
    // pixels 10, 210, 20 and 170. Coverage there is one half, so black over white gives 0.5. Quads
    // cut off at whole pixels inside the shape would leave those pixels white.
    ui.add(DrawRect{.position = {10.5f, 20.5f}, .size = {200.0f, 150.0f}, .fill = kBlack});
    const Image frame = render();
    EXPECT_TRUE(color_near(frame, {10, 90}, glm::vec3(0.5f))) << "left edge";
    EXPECT_TRUE(color_near(frame, {210, 90}, glm::vec3(0.5f))) << "right edge";
    EXPECT_TRUE(color_near(frame, {100, 20}, glm::vec3(0.5f))) << "top edge";
    EXPECT_TRUE(color_near(frame, {100, 170}, glm::vec3(0.5f))) << "bottom edge";
    EXPECT_TRUE(color_near(frame, {100, 90}, glm::vec3(0.0f))) << "inside";
    EXPECT_TRUE(color_near(frame, {9, 90}, glm::vec3(1.0f))) << "outside";
}

// A control without a fill but with a border (a selection frame) over an opaque one: the
// frame shows, and so does the opaque control inside it.
TEST_F(RendererRender, ABorderWithoutFillShowsWhatIsBelowIt) {
    ui.add(DrawRect{.position = {20.0f, 20.0f}, .size = {216.0f, 216.0f}, .fill = {0, 1, 0, 1}});
    // No fill is given, so the default must be transparent; the border is still drawn.
    ui.add(DrawRect{.position = {40.0f, 40.0f},
                    .size = {176.0f, 176.0f},
                    .corner_radius = 16.0f,
                    .border_color = {1.0f, 0.0f, 0.0f, 1.0f},
                    .border_width = 4.0f});
    const Image frame = render();
    EXPECT_TRUE(color_near(frame, {128, 42}, {1.0f, 0.0f, 0.0f})) << "the frame";
    EXPECT_TRUE(color_near(frame, {128, 128}, {0.0f, 1.0f, 0.0f})) << "inside the frame";
    // The corner's circle is centred at (56, 56) and the pixel is about 10.6 from it. The band
    // takes up 12 to 16, so this is just inside it.
    EXPECT_TRUE(color_near(frame, {48, 48}, {0.0f, 1.0f, 0.0f})) << "inside its round corner";
    EXPECT_TRUE(color_near(frame, {30, 128}, {0.0f, 1.0f, 0.0f})) << "outside the frame";
}

TEST_F(RendererRender, TranslucentRectangleBlendsOverTheScene) {
    scene.background_top = scene.background_bottom = {1.0f, 1.0f, 1.0f, 1.0f};
    ui.add(DrawRect{.position = {0.0f, 0.0f}, .size = {256.0f, 256.0f}, .fill = {0, 0, 0, 0.5f}});
    EXPECT_TRUE(color_near(render(), kCentre, glm::vec3(0.5f)));
}

TEST_F(RendererRender, ImageIsTexturedAndTinted) {
    // Rows top first: red green / blue white.
    TexturePtr texture = make_texture(
        2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    // Each texel covers 32 pixels, so its centre is 16 or 48 pixels from the corner. Probing there
    // gives nearly the pure colour although the picture is filtered.
    ui.add(DrawImage{.position = {0.0f, 0.0f}, .size = {64.0f, 64.0f}, .texture = texture});
    // The lower right quarter of the texture is the white texel. Tinted (1, 0.5, 1) at half alpha
    // over black it becomes (0.5, 0.25, 0.5).
    ui.add(DrawImage{.position = {100.0f, 100.0f},
                     .size = {64.0f, 64.0f},
                     .texture = texture,
                     .uv_min = {0.5f, 0.5f},
                     .uv_max = {1.0f, 1.0f},
                     .tint = {1.0f, 0.5f, 1.0f, 0.5f}});
    Image frame = render();
    EXPECT_TRUE(color_near(frame, {16, 16}, {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(color_near(frame, {48, 16}, {0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(color_near(frame, {16, 48}, {0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(color_near(frame, {48, 48}, {1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(color_near(frame, {132, 132}, {0.5f, 0.25f, 0.5f})) << "white, tinted, half";
    // Position, tint and texture region may differ within a draw; the shared texture keeps both
    // images together.
    EXPECT_EQ(ui_draw_calls(), 1);

    // A changed revision is uploaded again.
    Image& pixels = texture->edit();
    // Turns the top left texel from red to blue. The draw list is not touched, so the second frame
    // can change only if the texture is sent again.
    pixels.pixel(0, 0)[0] = 0;
    pixels.pixel(0, 0)[2] = 255;
    frame = render();
    EXPECT_TRUE(color_near(frame, {16, 16}, {0.0f, 0.0f, 1.0f}));
}

// Text is drawn texel for pixel and sampled without filtering; a picture scaled, or shifted
// by a fraction of a pixel, is still filtered, before and after text.
TEST_F(RendererRender, OnlyImagesDrawnTexelForPixelGoUnfiltered) {
    // Columns: black, white, black, white.
    TexturePtr stripes = make_texture(
        4, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}});
    // Each texel is 16 pixels wide: pixel 16 lies where black meets white and shows about 0.5, and
    // pixel 24 is the middle of the white texel.
    const DrawImage scaled{.position = {0.0f, 0.0f}, .size = {64.0f, 16.0f}, .texture = stripes};
    ui.add(scaled);
    ui.add(DrawImage{.position = {100.0f, 100.0f}, .size = {4.0f, 1.0f}, .texture = stripes});
    // Same size as the texture but half a pixel over: the centre of pixel 102 falls on the border
    // between a white and a black texel, so filtering gives 0.5.
    ui.add(DrawImage{.position = {100.5f, 120.0f}, .size = {4.0f, 1.0f}, .texture = stripes});
    // Repeats the scaled picture after the unfiltered one, to show that filtering is back on for
    // the same texture.
    DrawImage scaled_again = scaled;
    scaled_again.position = {0.0f, 200.0f};
    ui.add(scaled_again);
    const Image frame = render();
    for (int x = 0; x < 4; ++x) {
        // Zero tolerance: an unfiltered texel must come through to the last bit.
        EXPECT_TRUE(color_near(frame, {100 + x, 100}, glm::vec3(x % 2 == 0 ? 0.0f : 1.0f), 0.0f))
            << "texel " << x << " exactly";
    }
    EXPECT_TRUE(color_near(frame, {102, 120}, glm::vec3(0.5f), 0.1f)) << "half a pixel over";
    // The middle rows of the two scaled pictures, which are 16 high and start at 0 and 200.
    for (const int y : {8, 208}) {
        EXPECT_TRUE(color_near(frame, {16, y}, glm::vec3(0.5f), 0.1f)) << "between texels, y " << y;
        EXPECT_TRUE(color_near(frame, {24, y}, glm::vec3(1.0f), 0.06f)) << "on a texel, y " << y;
    }
}

// A large opaque picture hides the flat fill drawn before it, whole; the pixels beside its
// edge (within a fraction of a pixel), pictures drawn first and pictures with translucent
// texels leave the fill as it was.
TEST_F(RendererRender, OpaquePicturesCoverOnlyWhatWasDrawnBeforeThemWhole) {
    scene.background_top = scene.background_bottom = {1.0f, 1.0f, 1.0f, 1.0f};
    TexturePtr red = make_texture(1, 1, {{255, 0, 0, 255}});
    TexturePtr see_through = make_texture(1, 1, {{255, 0, 0, 128}});
    // Half-transparent blue over white gives (0.5, 0.5, 1). Being translucent, it also shows
    // whether something lies below it, which an opaque fill would hide.
    const DrawRect panel{.size = {256.0f, 256.0f}, .fill = {0.0f, 0.0f, 1.0f, 0.5f}};
    // Comes before the panel, so the panel must still be blended over it: half red and half blue,
    // (0.5, 0, 0.5).
    ui.add(DrawImage{.position = {0.0f, 180.0f}, .size = {256.0f, 76.0f}, .texture = red});
    ui.add(panel);
    // The left edge at 20.6 is just right of the centre of pixel 20, so the picture does not reach
    // that pixel. If the hidden part of the panel were rounded outward, bare white would show
    // there.
    ui.add(DrawImage{.position = {20.6f, 20.0f}, .size = {100.0f, 100.0f}, .texture = red});
    // With alpha 128 the panel below stays visible and has to be drawn: half red over (0.5, 0.5,
    // 1) gives (0.75, 0.25, 0.5).
    ui.add(
        DrawImage{.position = {140.0f, 20.0f}, .size = {100.0f, 100.0f}, .texture = see_through});
    const Image frame = render();
    const glm::vec3 panel_over_white{0.5f, 0.5f, 1.0f};
    EXPECT_TRUE(color_near(frame, {70, 70}, {1.0f, 0.0f, 0.0f})) << "the picture";
    EXPECT_TRUE(color_near(frame, {20, 70}, panel_over_white)) << "just beside its edge";
    EXPECT_TRUE(color_near(frame, {10, 70}, panel_over_white)) << "beside the picture";
    EXPECT_TRUE(
        color_near(frame, {190, 70}, 0.5f * glm::vec3(1.0f, 0.0f, 0.0f) + 0.5f * panel_over_white))
        << "a translucent picture over the panel";
    EXPECT_TRUE(color_near(frame, {128, 220}, {0.5f, 0.0f, 0.5f})) << "the panel over a picture";
}

TEST_F(RendererRender, ClipsHideWhatIsOutsideAndNest) {
    const DrawRect everywhere{.size = {256.0f, 256.0f}, .fill = {1.0f, 1.0f, 1.0f, 1.0f}};
    ui.add(DrawClipPush{.position = {0.0f, 0.0f}, .size = {128.0f, 64.0f}});  // top-left strip
    ui.add(everywhere);
    // Reaches beyond the first clip to the right and below. Nested clips intersect, so what
    // remains is x 100 to 128 and y 0 to 64; a clip that replaced the outer one would let red
    // through at (150, 10).
    ui.add(DrawClipPush{.position = {100.0f, 0.0f}, .size = {100.0f, 200.0f}});
    ui.add(DrawRect{.size = {256.0f, 256.0f}, .fill = {1.0f, 0.0f, 0.0f, 1.0f}});
    ui.add(DrawClipPop{});
    ui.add(DrawClipPop{});
    ui.add(DrawClipPop{});  // unmatched: ignored
    // Lies outside both clips, so it shows only if the pops have lifted them and the extra pop did
    // no harm.
    ui.add(DrawRect{.position = {0.0f, 200.0f}, .size = {256.0f, 56.0f}, .fill = {0, 0, 1, 1}});
    const Image frame = render();
    EXPECT_TRUE(color_near(frame, {10, 10}, {1.0f, 1.0f, 1.0f})) << "inside the first clip";
    EXPECT_TRUE(color_near(frame, {110, 10}, {1.0f, 0.0f, 0.0f})) << "inside both clips";
    EXPECT_TRUE(color_near(frame, {150, 10}, {0.0f, 0.0f, 0.0f})) << "beyond the outer clip";
    EXPECT_TRUE(color_near(frame, {10, 100}, {0.0f, 0.0f, 0.0f})) << "below the first clip";
    EXPECT_TRUE(color_near(frame, {150, 230}, {0.0f, 0.0f, 1.0f})) << "after the pops";
    EXPECT_EQ(ui_draw_calls(), 6) << "each of the three: its rim, then its interior";
}

// Rectangles and images have programs of their own, so a change of kind starts a draw too.
TEST_F(RendererRender, ConsecutiveCommandsBatchUntilTheKindOrTextureChanges) {
    TexturePtr atlas = make_texture(1, 1, {{255, 255, 255, 255}});
    TexturePtr picture = make_texture(1, 1, {{255, 0, 0, 255}});
    // Eight to a row, 30 pixels apart. The rectangles are 20 wide and never overlap.
    auto at = [](int i) {
        return glm::vec2(static_cast<float>(i % 8) * 30.0f, static_cast<float>(i / 8) * 30.0f);
    };
    for (int i = 0; i < 40; ++i) {
        ui.add(DrawRect{.position = at(i), .size = {20.0f, 20.0f}, .fill = {0, 1, 0, 1}});
    }
    for (int i = 0; i < 40; ++i) {
        ui.add(DrawImage{.position = at(i), .size = {8.0f, 8.0f}, .texture = atlas});
    }
    Image frame = render();
    // All rectangles go in one draw and all images in another. Rectangles this small have no
    // separate interior, which would add a third draw.
    EXPECT_EQ(ui_draw_calls(), 2);
    EXPECT_TRUE(color_near(frame, {4, 4}, {1.0f, 1.0f, 1.0f})) << "the image over its rectangle";
    EXPECT_TRUE(color_near(frame, {15, 15}, {0.0f, 1.0f, 0.0f})) << "the rectangle around it";
    // The earlier 80 commands stay in the list with their two draws. Another texture, the first
    // texture again and a change back to rectangles add one each, which makes five.
    ui.add(DrawImage{.position = {0.0f, 200.0f}, .size = {8.0f, 8.0f}, .texture = picture});
    ui.add(DrawImage{.position = {20.0f, 200.0f}, .size = {8.0f, 8.0f}, .texture = atlas});
    ui.add(DrawRect{.position = {40.0f, 200.0f}, .size = {8.0f, 8.0f}, .fill = {0, 0, 1, 1}});
    frame = render();
    EXPECT_EQ(ui_draw_calls(), 5);
    EXPECT_TRUE(color_near(frame, {4, 204}, {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(color_near(frame, {44, 204}, {0.0f, 0.0f, 1.0f}));
}

// ---- Errors and lifetime ------------------------------------------------------------------

TEST_F(RendererRender, ShaderErrorsThrowWithTheProgramName) {
    try {
        // The vertex shader uses an undeclared name while the fragment shader is valid, so the
        // message has to name the vertex stage.
        GlProgram program("broken test program", "void main() { gl_Position = nothing; }",
                          "out vec4 c; void main() { c = vec4(1.0); }");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("broken test program"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("vertex"), std::string::npos);
    }
}

// Meshes and textures outlive the renderer and its context, and are drawn again by the next.
TEST(RendererLifetime, GpuCopiesSurviveTheirRendererAndAreMadeAgainByTheNext) {
    // Mesh and texture are made before there is any window, so creating them must not need a GL
    // context.
    MeshPtr mesh = Mesh::quad({2.0f, 2.0f});
    MaterialPtr material =
        make_material({.unshaded = true, .texture = make_texture(1, 1, {{0, 255, 0, 255}})});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each round has its own context. At the end of a round the scene goes first, then the
        // renderer, then the window, while mesh and material live on. The second round cannot use
        // GPU objects of the first, whose context is gone, and must upload anew.
        GlWindow gl{{kSize, kSize}};
        Renderer renderer;
        Scene scene;
        auto camera = scene.root->make_child<Camera3D>();
        camera->position = {0.0f, 0.0f, 5.0f};
        scene.camera = camera;
        add_object(scene, mesh, material, glm::vec3(0.0f));
        renderer.render(scene, DrawList{}, {kSize, kSize});
        EXPECT_TRUE(color_near(renderer.capture(), kCentre, {0.0f, 1.0f, 0.0f}));
    }
    mesh.reset();  // no context is current any more: must not touch GL
    material.reset();
}

}  // namespace
}  // namespace mb
