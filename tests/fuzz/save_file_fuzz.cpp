// The progress save file on any bytes, read the way a start reads it and written back: no
// crash, the level numbers in range, and the written file reads again.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include <unistd.h>

#include "platform/app/backend.hpp"
#include "platform/app/platform.hpp"
#include "platform/base/clock.hpp"
#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace {

struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<mb::Platform> platform;
    Fixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("marbleton-fuzz-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        platform = std::make_unique<mb::Platform>(
            std::make_unique<mb::HeadlessBackend>(glm::ivec2{540, 960}),
            std::make_unique<mb::ManualClock>(), mb::FileRoots{folder, folder},
            mb::Platform::default_font_path());
    }
    ~Fixture() {
        platform.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;  // one platform for the whole run; a fresh game per input
    const std::filesystem::path save = fixture.folder / "marbleton_save.json";
    if (!mb::write_file(save, std::string_view(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }
    marbleton::Main game(*fixture.platform);
    game._load_progress();
    if (game.current_level < 1 || game.current_level > marbleton::MAX_LEVEL ||
        game.highest_level < game.current_level || game.highest_level > marbleton::MAX_LEVEL) {
        std::abort();
    }
    game._save_progress();
    game.save_writes.finish();  // the file is written off the frame
    const auto text = mb::read_file_text(save);
    if (!text || !mb::parse_json(*text)) std::abort();
    return 0;
}
