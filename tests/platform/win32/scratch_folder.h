// A fresh folder under the temporary folder ($TMPDIR, which
// scripts/run-tests.sh points into the build: two checkouts testing side by
// side never meet), removed with its contents when the test ends; the
// current directory is restored too.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "game_test_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
        path_ = pattern;
        previous_ = std::filesystem::current_path();
    }
    ~ScratchFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    void enter() const { std::filesystem::current_path(path_); }

    // Writes a file (creating its folders) at a path relative to the folder.
    void write(const std::string& relative, const std::string& contents) const
    {
        std::filesystem::path full = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << contents;
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};
