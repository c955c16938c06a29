#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/Display.hpp"
#include "app/Session.hpp"
#include "engine/host/GlWindow.hpp"
#include "tests/TempFolder.hpp"

namespace {

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// What a phone or a browser does to an app's context (every GPU object gone) must not show: the
// display makes its objects again and draws the same picture.
TEST(Display, AfterItsContextIsMadeAgainItDrawsTheSamePicture) {
    app::Session session(app::RunOptions{});
    session.Start("Level1");
    session.Stepper().Step();
    std::unique_ptr<app::Display> display;
    try {
        display = std::make_unique<app::Display>(session.GetEngine(), true, engine::Screen{180, 320});
    } catch (const engine::HostError& e) {
        GTEST_SKIP() << "no GLES 3 context can be made here: " << e.what();
    }
    const testing_support::TempFolder folder("display");
    display->SetScreenshots(1, folder.Path());
    display->Draw(session.GetEngine(), nullptr, 1);
    display->Window().RecreateContext();
    display->Draw(session.GetEngine(), nullptr, 2);
    const std::string before = Bytes(folder.Path() + "/frame_000001.png");
    ASSERT_GT(before.size(), 1000u);
    EXPECT_TRUE(before == Bytes(folder.Path() + "/frame_000002.png"))
        << "another picture after the new context";
}
