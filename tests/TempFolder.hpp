#pragma once
// Folders for tests that write files: fresh for each test, and gone when it ends.
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testing_support {

// A folder of this test's own: ctest runs tests side by side, each in its own process.
inline std::string FreshDir(const std::string& name) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = name + "-" + std::to_string(getpid());
    if (info)
        unique.append("-").append(std::to_string(
            std::hash<std::string>{}(std::string(info->test_suite_name()) + "." + info->name())));
    auto dir = std::filesystem::path(testing::TempDir()) / ("snakedash-" + unique);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A fresh folder removed with all it holds when the owner goes; whatever writes
// into it (a session, a store, a child process) must be done by then.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) : path_(FreshDir(name)) {}
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace testing_support
