// Every screen laid out at every supported window size: inside the window, texts that fit and
// can be read, touch targets a finger can hit, nothing pressable on top of something else.

#include <gtest/gtest.h>

#include "tests/support/layout_audit.hpp"
#include "tests/support/screens.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;

class ScreenLayout : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(ScreenLayout, EveryScreenFitsTheWindow) {
    for (const testing::Screen& screen : testing::every_screen()) {
        HarnessOptions options;
        options.size = GetParam();
        options.resource_dir = MARBLETON_SOURCE_DIR;  // the shipped picture packs
        GameHarness h(options);
        screen.open(h);
        testing::settle(h);
        const std::vector<std::string> problems = testing::audit_layout(h.platform().ui());
        std::string all;
        for (const std::string& problem : problems) all += "\n  " + problem;
        EXPECT_TRUE(problems.empty()) << screen.name << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenLayout,
                         ::testing::ValuesIn(testing::supported_window_sizes()),
                         [](const ::testing::TestParamInfo<glm::ivec2>& window) {
                             return std::to_string(window.param.x) + "x" +
                                    std::to_string(window.param.y);
                         });

}  // namespace
}  // namespace marbleton
