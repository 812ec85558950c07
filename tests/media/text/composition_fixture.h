// Composition files written as UTF-16 by the tests, in a folder of their own
// with the DejaVu font and PNG pictures beside them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "media/text/composition.h"
#include "tools/writers/png_writer.h"

inline const char* dejavu_path()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

inline std::u16string utf16_number(int v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// UTF-16LE with the FF FE signature; '\n' becomes CR LF.
inline std::vector<uint8_t> utf16_file(const std::u16string& text, bool big_endian_signature = false)
{
    std::vector<uint8_t> bytes = big_endian_signature ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    for (char16_t c : text) {
        if (c == u'\n') {
            bytes.push_back('\r');
            bytes.push_back(0);
        }
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

class CompositionFolder : public testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        dir = testing::TempDir() + "composition_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
              std::to_string(getpid());
        std::filesystem::create_directories(dir);
        composition_set_design(1280, 1024, dir.c_str());
    }
    void TearDown() override
    {
        composition_set_design(1280, 1024, ".");
        std::filesystem::remove_all(dir);
    }
    bool have_font() const { return std::filesystem::exists(dejavu_path()); }
    void copy_font(const char* name) const
    {
        std::filesystem::copy_file(dejavu_path(), dir + "/" + name, std::filesystem::copy_options::overwrite_existing);
    }
    void write_png(const char* name, int w, int h, const std::vector<uint8_t>& rgba) const
    {
        ASSERT_EQ(png_write_file((dir + "/" + name).c_str(), w, h, rgba.data(), PngWriteOptions{}), 0);
    }
    std::string write_file(const char* name, const std::vector<uint8_t>& bytes) const
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    Composition* read(const std::u16string& text) const
    {
        std::vector<uint8_t> bytes = utf16_file(text);
        return composition_read_memory(bytes.data(), bytes.size(), "test");
    }
};

// Frees a composition at scope end.
struct CompositionHolder {
    Composition* c;
    explicit CompositionHolder(Composition* composition) : c(composition) {}
    ~CompositionHolder() { composition_free(c); }
    Composition* operator->() const { return c; }
};
