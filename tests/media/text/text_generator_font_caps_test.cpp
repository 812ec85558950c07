// Every glyph 33 to 255 of whole TrueType families, built as the game builds
// them (2 steps per curve): the front cap covers FreeType's outline cut into
// the same steps, no cap triangle is turned over and no cap is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "media/text/text_generator.h"
#include "tools/glyph_caps/glyph_cap_measure.h"

namespace {

constexpr int CURVE_STEPS = 2;
constexpr double AREA_TOLERANCE = 0.02;
// Share of a family's glyphs whose cap may miss the outline's area.
constexpr double OFF_SHARE = 0.005;

struct Family {
    const char* name;
    const char* folder;  // every .ttf file in it
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

std::vector<std::string> family_fonts(const Family& family)
{
    std::vector<std::string> fonts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(family.folder, error))
        if (entry.path().extension() == ".ttf") fonts.push_back(entry.path().string());
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

class FontFamilyCapsTest : public testing::TestWithParam<Family> {};

TEST_P(FontFamilyCapsTest, FrontCapsMatchTheOutlinesWithNoTriangleTurnedOver)
{
    const std::vector<std::string> fonts = family_fonts(GetParam());
    if (fonts.empty()) GTEST_SKIP() << GetParam().folder << " holds no font (scripts/install-deps.sh installs it)";
    int glyphs = 0;
    std::vector<std::string> off;
    for (const std::string& font : fonts) {
        TextGenerator gen;
        ASSERT_TRUE(open_measured_font(gen, font)) << font;
        const std::string name = std::filesystem::path(font).filename().string();
        for (const GlyphMeasure& m : measure_font(gen, 33, 255, CURVE_STEPS)) {
            ++glyphs;
            EXPECT_FALSE(m.flipped()) << name << " character " << m.ch << ": " << m.cap.flipped
                                      << " triangles turned over, the largest by " << m.cap.largest_flip;
            EXPECT_FALSE(m.empty()) << name << " character " << m.ch << ": no cap for an outline of area "
                                    << m.outline;
            if (m.off(AREA_TOLERANCE)) {
                char line[160];
                std::snprintf(line, sizeof line, "%s character %d: cap %.5f, outline %.5f (%+.1f%%)", name.c_str(),
                              m.ch, m.cap.area, m.outline, 100 * m.error());
                off.push_back(line);
            }
        }
    }
    std::string list;
    for (const std::string& line : off) list += "\n  " + line;
    EXPECT_GT(glyphs, 150 * int(fonts.size()));  // the fonts map the Latin-1 range
    EXPECT_LE(double(off.size()), OFF_SHARE * glyphs)
        << off.size() << " of " << glyphs << " caps off their outline's area by more than 2%:" << list;
}

INSTANTIATE_TEST_SUITE_P(Families, FontFamilyCapsTest,
                         testing::Values(Family{"Liberation2", "/usr/share/fonts/truetype/liberation2"},
                                         Family{"DejaVu", "/usr/share/fonts/truetype/dejavu"}),
                         [](const testing::TestParamInfo<Family>& family) { return family.param.name; });

}  // namespace
