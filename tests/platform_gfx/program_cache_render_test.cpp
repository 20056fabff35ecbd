// Program binaries kept between starts: the second renderer takes every program from the
// cache and draws the same frame; damaged files (cut short, flipped bytes, a forged header,
// nothing at all) are ignored, the programs compiled and the files written afresh.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gl_window.hpp"
#include "platform/gfx/program_cache.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/io/files.hpp"

namespace mb {
namespace {

namespace fs = std::filesystem;

constexpr int kSize = 64;
// What the frame below draws with: the background, the lit mesh, 2D shapes, 2D flat fills and
// 2D images. The other mesh programs are made (and kept) only once something draws with them.
constexpr int kPrograms = 5;

// Mesa offers program binaries only with its shader cache on; the test run turns it off.
class ProgramCacheRender : public testing::Test {
  protected:
    ProgramCacheRender() {
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        unsetenv("MESA_GLSL_CACHE_DISABLE");
        setenv("MESA_SHADER_CACHE_DIR", (root / "mesa").c_str(), 1);
        fs::create_directories(root / "mesa");
        gl = std::make_unique<GlWindow>(glm::ivec2{kSize, kSize});
    }
    ~ProgramCacheRender() override {
        gl.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A renderer on the cache with the number of programs it loaded, and its frame's centre.
    std::pair<int, glm::u8vec4> start() {
        RendererOptions options;
        options.program_cache = cache;
        Renderer renderer(options);
        Scene scene;
        auto camera = scene.root->make_child<Camera3D>();
        camera->position = {0.0f, 0.0f, 5.0f};
        scene.camera = camera;
        auto sun = scene.root->make_child<DirectionalLight3D>();
        sun->energy = 0.5f;
        auto box = scene.root->make_child<MeshInstance3D>();
        box->mesh = Mesh::box(glm::vec3(2.0f));
        box->material = std::make_shared<Material>();
        box->material->albedo = {1.0f, 0.0f, 0.0f, 1.0f};
        DrawList ui;
        ui.add(DrawRect{.position = {0.0f, 0.0f}, .size = {8.0f, 8.0f}, .fill = {0, 0, 1, 1}});
        renderer.render(scene, ui, {kSize, kSize});
        const Image frame = renderer.capture();
        const std::uint8_t* centre = frame.pixel(kSize / 2, kSize / 2);
        const std::uint8_t* corner = frame.pixel(2, 2);
        EXPECT_GT(corner[2], 200) << "the 2D layer is drawn";
        return {renderer.cached_programs(), {centre[0], centre[1], centre[2], centre[3]}};
    }

    std::vector<fs::path> cache_files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(cache)) files.push_back(entry.path());
        return files;
    }

    const fs::path root =
        fs::temp_directory_path() / ("marbleton_program_cache_" + std::to_string(::getpid()));
    const fs::path cache = root / "programs";
    std::unique_ptr<GlWindow> gl;
};

TEST_F(ProgramCacheRender, TheSecondStartLoadsEveryProgramAndDrawsTheSame) {
    ASSERT_TRUE(ProgramCache(cache).enabled()) << "the driver offers no program binary";
    const auto [first_loaded, first_centre] = start();
    EXPECT_EQ(first_loaded, 0);
    EXPECT_EQ(cache_files().size(), static_cast<std::size_t>(kPrograms));
    EXPECT_GT(first_centre.x, 150);
    EXPECT_LT(first_centre.y, 20);

    const auto [second_loaded, second_centre] = start();
    EXPECT_EQ(second_loaded, kPrograms);
    EXPECT_EQ(second_centre, first_centre);
}

struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

const Damage kDamages[] = {
    {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }},
    {"inside the header only", [](std::vector<std::uint8_t>& b) { b.resize(20); }},
    {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); }},
    {"a flipped byte in the binary", [](std::vector<std::uint8_t>& b) { b[b.size() - 7] ^= 0x5a; }},
    {"a wrong magic", [](std::vector<std::uint8_t>& b) { b[0] = 'X'; }},
    // Length field (bytes 20..23) claims more than the file holds.
    {"a length beyond the file", [](std::vector<std::uint8_t>& b) { b[23] = 0x7f; }},
    {"garbage", [](std::vector<std::uint8_t>& b) { std::fill(b.begin(), b.end(), 0xff); }},
    // A valid header and checksum over bytes that are no program: the driver refuses them.
    {"a forged binary",
     [](std::vector<std::uint8_t>& b) {
         constexpr std::size_t kHeader = 32;
         std::fill(b.begin() + kHeader, b.end(), 0x11);
         std::uint64_t hash = 14695981039346656037u;
         for (std::size_t i = kHeader; i < b.size(); ++i) {
             hash ^= b[i];
             hash *= 1099511628211u;
         }
         std::memcpy(b.data() + 24, &hash, sizeof hash);
     }},
};

TEST_F(ProgramCacheRender, DamagedFilesFallBackToCompilingAndAreWrittenAgain) {
    ASSERT_TRUE(ProgramCache(cache).enabled()) << "the driver offers no program binary";
    const glm::u8vec4 expected = start().second;
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        for (const fs::path& file : cache_files()) {
            std::vector<std::uint8_t> bytes = read_file_bytes(file).value();
            damage.apply(bytes);
            ASSERT_TRUE(write_file(file, bytes));
        }
        const auto [loaded, centre] = start();
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(centre, expected);
        EXPECT_EQ(start().first, kPrograms) << "the files were written again";
    }
}

TEST_F(ProgramCacheRender, WithoutAFolderNothingIsKept) {
    EXPECT_FALSE(ProgramCache(fs::path()).enabled());
    Renderer renderer;
    EXPECT_EQ(renderer.cached_programs(), 0);
}

}  // namespace
}  // namespace mb
