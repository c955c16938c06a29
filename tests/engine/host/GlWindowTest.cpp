#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/host/GlWindow.hpp"

using namespace engine;

namespace {

// A window (not an offscreen surface) on SDL's offscreen driver, so it opens with no display.
class OffscreenDriver {
public:
    OffscreenDriver() {
        if (const char* v = std::getenv("SDL_VIDEODRIVER")) old_ = v;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    ~OffscreenDriver() {
        if (old_)
            setenv("SDL_VIDEODRIVER", old_->c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

private:
    std::optional<std::string> old_;
};

struct RendererCase {
    const char* name;
    const char* lastRenderer;
};

void PrintTo(const RendererCase& c, std::ostream* os) {
    *os << c.name;
}

class GlWindowBuffers : public testing::TestWithParam<RendererCase> {};

} // namespace

// The renderer remembered from the last run only decides what is asked for first: whatever it says,
// the window ends with the buffers its own driver wants (multisampled on a GPU, plain on a software
// rasteriser) and names that driver.
TEST_P(GlWindowBuffers, FollowWhatTheDriverSaysNotWhatWasRemembered) {
    OffscreenDriver driver;
    std::unique_ptr<GlWindow> window;
    try {
        window =
            std::make_unique<GlWindow>(WindowOptions{64, 64, false, false, "test"}, GetParam().lastRenderer);
    } catch (const HostError& e) {
        GTEST_SKIP() << "no GLES 3 window can be made here: " << e.what();
    }
    ASSERT_FALSE(window->Renderer().empty());
    EXPECT_EQ(window->Multisampled(), !GlWindow::IsSoftware(window->Renderer())) << window->Renderer();
}

INSTANTIATE_TEST_SUITE_P(, GlWindowBuffers,
                         testing::Values(RendererCase{"NothingRemembered", ""},
                                         RendererCase{"SoftwareRemembered",
                                                      "llvmpipe (LLVM 15.0.6, 256 bits)"},
                                         RendererCase{"GpuRemembered", "Mali-G78 MC20"}),
                         [](const testing::TestParamInfo<RendererCase>& info) { return info.param.name; });

// An offscreen surface is never multisampled: screenshots are the same pixels on every machine.
TEST(GlWindow, OffscreenIsPlainWhateverWasRemembered) {
    std::unique_ptr<GlWindow> window;
    try {
        window = std::make_unique<GlWindow>(WindowOptions{64, 64, true, false, "test"}, "Mali-G78 MC20");
    } catch (const HostError& e) {
        GTEST_SKIP() << "no GLES 3 context can be made here: " << e.what();
    }
    EXPECT_FALSE(window->Multisampled());
}
