// Compares the frames that parity_capture_d3d9 and parity_capture_d3d8 saved:
// the two programs draw the same pictures, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr size_t TGA_HEADER = 18;
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

class FrameParity : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameParity, BothProgramsDrawTheSamePixels)
{
    const std::string name = GetParam();
    const std::string d3d9 = file_bytes(std::string(PARITY_D3D9_DIR) + "/" + name);
    const std::string d3d8 = file_bytes(std::string(PARITY_D3D8_DIR) + "/" + name);
    ASSERT_EQ(d3d9.size(), TGA_HEADER + WIDTH * HEIGHT * 3) << name << " of game_d3d9";
    ASSERT_EQ(d3d8.size(), d3d9.size()) << name << " of game_d3d8";
    EXPECT_EQ(d3d8.compare(0, TGA_HEADER, d3d9, 0, TGA_HEADER), 0);
    // The frame shows something: a blank pair would prove nothing.
    int lit = 0;
    for (size_t i = TGA_HEADER; i < d3d9.size(); ++i)
        lit += d3d9[i] != 0;
    EXPECT_GT(lit, 1000) << name;
    int differing = 0;
    int first_x = -1, first_y = -1;
    for (size_t p = 0; p < size_t(WIDTH) * HEIGHT; ++p) {
        const size_t at = TGA_HEADER + 3 * p;
        if (d3d9.compare(at, 3, d3d8, at, 3) != 0) {
            if (differing++ == 0) {
                first_x = int(p % WIDTH);
                first_y = HEIGHT - 1 - int(p / WIDTH);  // stored bottom-up
            }
        }
    }
    EXPECT_EQ(differing, 0) << name << ": first difference at " << first_x << ", " << first_y;
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameParity,
                         ::testing::Values("intro0100.tga", "intro0300.tga", "menu.tga", "game_over.tga",
                                           "all_done.tga", "play.tga", "play_game_over.tga"),
                         [](const ::testing::TestParamInfo<const char*>& frame) {
                             std::string name = frame.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
