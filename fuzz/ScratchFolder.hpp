#pragma once
// A folder of one fuzz target's own for the files an input is written to: made
// once under $TMPDIR (else /dev/shm, where a commit's fsync costs nothing, else
// /tmp), emptied for each input, and removed when the target exits.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        namespace fs = std::filesystem;
        const char* tmp = std::getenv("TMPDIR");
        std::error_code error;
        const fs::path base = tmp && *tmp                           ? fs::path(tmp)
                              : fs::is_directory("/dev/shm", error) ? "/dev/shm"
                                                                    : "/tmp";
        std::string pattern = (base / ("snakedash-fuzz-" + name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            std::perror(pattern.c_str());
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Removes everything inside, so that no input sees what the one before left.
    void Empty() const {
        namespace fs = std::filesystem;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(path_, error)) fs::remove_all(entry.path(), error);
        if (!fs::is_empty(path_, error)) {
            std::fprintf(stderr, "cannot empty %s\n", path_.c_str());
            std::abort();
        }
    }

private:
    std::filesystem::path path_;
};

} // namespace fuzz
