#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>

#include "engine/core/input_state.h"
#include "media/text/clouds.h"
#include "media/text/composition.h"
#include "tests/media/text/composition_fixture.h"
#include "tests/platform/win32/odd_entries.h"

namespace {

const char16_t* SAMPLE = u"junk FONTES\n{\ntitre\n{\nFICHIER=\"f.ttf\"\nSIZE=72\nDEGRADE=(255,240,200)/(200,120,40)\n"
                         u"OMBRAGE=(2,3)\nOUTLINE=1\nGRAS\n}\n}\n"
                         u"BITMAPS\n{\nciel\n{\nCLOUDS=(120,160,255,32,16)\nOMBRAGE=(4,5)\n}\n}\n"
                         u"COMPOSITION\n{\nETIRER=ciel (0,0)\nMOSAIC=ciel (-3,4)\nFBITMAP=ciel (1,2)\nBITMAP=ciel (5,6)\n"
                         u"TEXTE=titre (180,340) \"Two  words\n  joined\"\nCTEXTE=titre (640,180) \"$x$\"\n"
                         u"ONDE=(4,6)\nONDEOMBREE=(7,8) (9,10)\nEMBOSS=(11,12,13) (1,2,3)\n"
                         u"CARREDEGRADE=COULEUR(20,30,60) (140,300) (1000,560)\n}\nEND\n";

TEST_F(CompositionFolder, SampleFileGivesItsFontsBitmapsAndLayers)
{
    if (!have_font()) GTEST_SKIP() << "DejaVu Sans is not installed";
    copy_font("f.ttf");
    std::strcpy(g_window_title, "My Game");
    CompositionHolder c(read(SAMPLE));
    ASSERT_NE(c.c, nullptr);
    ASSERT_EQ(c->font_count, 1);
    const CompositionFont& f = c->fonts[0];
    EXPECT_EQ(f.name, u"titre");
    EXPECT_EQ(f.file_name, "f.ttf");
    EXPECT_NE(f.face, nullptr);
    EXPECT_EQ(f.size, 72);
    EXPECT_EQ(f.gradient, 1);
    EXPECT_EQ(f.first_colour[1], 240);
    EXPECT_EQ(f.second_colour[2], 40);
    EXPECT_EQ(f.shadow, 1);
    EXPECT_EQ(f.shadow_dy, 3);
    EXPECT_EQ(f.outline, 1);
    EXPECT_EQ(f.bold, 1);
    EXPECT_GT(f.ascender, 50);
    EXPECT_LT(f.descender, 0);
    EXPECT_EQ(f.bold_advance, int(71 * 6.4));  // 0.99 x 72 = 71.28 pixels per em

    ASSERT_EQ(c->bitmap_count, 1);
    EXPECT_EQ(c->bitmaps[0].width, 32);
    EXPECT_EQ(c->bitmaps[0].height, 16);
    EXPECT_EQ(c->bitmaps[0].shadow_dx, 4);

    const int kinds[] = {LAYER_STRETCH, LAYER_MOSAIC, LAYER_FEATHERED_BITMAP, LAYER_BITMAP, LAYER_TEXT,
                         LAYER_CENTRED_TEXT, LAYER_WAVE, LAYER_SHADED_WAVE, LAYER_EMBOSS, LAYER_GRADIENT_BOX};
    ASSERT_EQ(c->layer_count, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c->layers[i].kind, kinds[i]) << "layer " << i;
    EXPECT_EQ(c->layers[1].x, -3);
    EXPECT_EQ(c->layers[4].text, u"Two words joined");
    EXPECT_EQ(c->layers[5].text, u"My Game");
    EXPECT_EQ(c->layers[5].x, 640);
    EXPECT_EQ(c->layers[7].wave_amplitude, 7);
    EXPECT_EQ(c->layers[7].y, 10);  // the extra (x,y) token of the shaded wave
    EXPECT_EQ(c->layers[8].wave_count, 13);
    EXPECT_EQ(c->layers[8].colour[2], 3);
    EXPECT_EQ(c->layers[9].colour[2], 60);
    EXPECT_EQ(c->layers[9].height, 560);
    g_window_title[0] = 0;
}

TEST_F(CompositionFolder, FontSlotsCarryOverAndClosingLines)
{
    if (!have_font()) GTEST_SKIP() << "DejaVu Sans is not installed";
    copy_font("f.ttf");
    testing::internal::CaptureStderr();
    CompositionHolder c(read(u"FONTES\n{\n"
                             u"dropped\n{\nFICHIER=\"f.ttf\"\nSIZE=0\nOMBRAGE=(5,6)\nDEGRADE=(1,2,3)/(4,5,6)\n}\n"
                             u"sized\n{\nSIZE=30\n}\n"  // no file: dropped, keeps its size
                             u"next\n{\nFICHIER=\"f.ttf\"\n}\n"
                             u"closing\n{\nFICHIER=\"f.ttf\"\nSIZE=20 }\n"
                             u"badface\n{\nFICHIER=\"missing.ttf\"\nSIZE=20\n}\n}\n"
                             u"BITMAPS\n{\nempty\n{\n}\n"
                             u"late\n{\nOUTLINE=1\nCLOUDS=(1,1,1,8,8) }\n"
                             u"kept\n{\nCLOUDS=(1,1,1,8,8)\n}\n}\nEND"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("/missing.ttf: missing: the composition's texts in it are not drawn\n"), std::string::npos)
        << said;
    ASSERT_NE(c.c, nullptr);
    ASSERT_EQ(c->font_count, 2);
    EXPECT_EQ(c->fonts[0].name, u"next");
    EXPECT_EQ(c->fonts[0].size, 30);
    EXPECT_EQ(c->fonts[0].shadow, 0);  // flags are reset, offsets and colours are not
    EXPECT_EQ(c->fonts[0].shadow_dx, 5);
    EXPECT_EQ(c->fonts[0].second_colour[2], 6);
    EXPECT_EQ(c->fonts[1].name, u"closing");
    EXPECT_EQ(c->fonts[1].size, 20);
    // A keyword on a bitmap's closing line does not count.
    ASSERT_EQ(c->bitmap_count, 1);
    EXPECT_EQ(c->bitmaps[0].name, u"kept");
}

TEST_F(CompositionFolder, SignatureTest)
{
    std::vector<uint8_t> be = utf16_file(u"BITMAPS\n{\nb\n{\nCLOUDS=(1,1,1,4,4)\n}\n}\n", true);
    CompositionHolder c(composition_read_memory(be.data(), be.size(), "be"));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(c->bitmap_count, 1);

    std::string path = write_file("plain.txt", {'a', 'b', 'c', 'd'});
    testing::internal::CaptureStderr();
    EXPECT_EQ(composition_read(path.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + " : Not a Unicode UTF16 File\n");
    EXPECT_EQ(composition_read((dir + "/missing.txt").c_str()), nullptr);
}

// A file the reader cannot take whole is said, not read in part: one larger
// than any composition (a good start, then zeros to 10 GB), a folder, a socket.
TEST_F(CompositionFolder, UnreadableFilesAreSaid)
{
    const std::vector<uint8_t> good = utf16_file(u"BITMAPS\n{\nb\n{\nCLOUDS=(1,1,1,4,4)\n}\n}\n");
    const std::string large = write_file("large.txt", good);
    std::filesystem::resize_file(large, uintmax_t(10) << 30);
    std::filesystem::create_directory(dir + "/folder.txt");
    ASSERT_TRUE(make_socket(dir + "/socket.txt"));
    const struct {
        std::string path;
        const char* said;
    } cases[] = {
        {large, "larger than 16 MB"},
        {dir + "/folder.txt", "a folder, not a file"},
        {dir + "/socket.txt", "a socket, not a file"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(composition_read(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.path + ": " + c.said + ": that composition is not drawn\n");
    }
    const std::string whole = write_file("whole.txt", good);
    CompositionHolder c(composition_read(whole.c_str()));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(c->bitmap_count, 1);
}

TEST_F(CompositionFolder, PicturesByExtensionAndMissingOnesDropped)
{
    std::vector<uint8_t> rgba(4 * 3 * 4, 200);
    write_png("fond.png", 4, 3, rgba);
    write_png("bare.png", 4, 3, rgba);
    write_png("x.y.png", 4, 3, rgba);
    CompositionHolder c(read(u"BITMAPS\n{\n"
                             u"a\n{\nFICHIER=\"fond.bmp\"\n}\n"
                             u"b\n{\nFICHIER=\"bare\"\n}\n"
                             u"c\n{\nFICHIER=\"x.y.z\"\n}\n"
                             u"d\n{\nFICHIER=\"gone.png\"\n}\n"
                             u"e\n{\nFICHIER=\"a\"\n}\n}\nEND"));
    ASSERT_NE(c.c, nullptr);
    ASSERT_EQ(c->bitmap_count, 3);
    EXPECT_EQ(c->bitmaps[0].name, u"a");
    EXPECT_EQ(c->bitmaps[1].name, u"b");
    EXPECT_EQ(c->bitmaps[2].name, u"c");
    EXPECT_EQ(c->bitmaps[2].width, 4);
    EXPECT_EQ(c->bitmaps[2].pixels[0], 200);
}

// Damaged files end at the end of the file and keep within every capacity.
TEST_F(CompositionFolder, DamagedFilesEndAtTheEnd)
{
    std::u16string many_layers = u"COMPOSITION\n{\n";
    for (int i = 0; i < 300; ++i) many_layers += u"ONDE=(1,1)\n";
    std::u16string long_text = u"COMPOSITION\n{\nTEXTE=f (0,0) \"" + std::u16string(1000, u'a');
    for (int i = 0; i < 200; ++i) long_text += u" $x$";
    const std::u16string cases[] = {
        u"FONTES\n{\nf\n{\nSIZE=10\n",
        u"FONTES\n{\nf\n",
        u"BITMAPS\n{\nb\n{\nCLOUDS=(1,1,1,4,4)\n",
        u"BITMAPS\n{\nb\n{\nCLOUDS=(1,1,1,-4,4)\n}\nc\n{\nCLOUDS=(1,1,1,100000,4)\n}\n}",
        u"COMPOSITION\n{\nTEXTE=f (0,0) \"never closed",
        u"COMPOSITION\n{\nCARREDEGRADE=COULEUR(1,2,3)",
        u"COMPOSITION",
        u"FONTES",
        many_layers,
        long_text,
    };
    std::memset(g_window_title, 'T', sizeof g_window_title - 1);
    for (const std::u16string& text : cases) {
        CompositionHolder c(read(text));
        ASSERT_NE(c.c, nullptr);
        EXPECT_LE(c->layer_count, COMPOSITION_CAPACITY);
        for (int i = 0; i < c->layer_count; ++i) EXPECT_LE(c->layers[i].text.size(), size_t(COMPOSITION_TEXT_MAX));
    }
    g_window_title[0] = 0;
    CompositionHolder full(read(many_layers));
    EXPECT_EQ(full->layer_count, COMPOSITION_CAPACITY);
    CompositionHolder sized(read(cases[3]));
    EXPECT_EQ(sized->bitmap_count, 0);
    // Every prefix of a real file reads without running past its end.
    std::vector<uint8_t> bytes = utf16_file(SAMPLE);
    for (size_t n = 0; n <= bytes.size(); n += 3) composition_free(composition_read_memory(bytes.data(), n, "cut"));
}

TEST(Clouds, GreyPlasmaWrapsAtItsEdges)
{
    std::srand(5);
    std::vector<uint8_t> grid = clouds_height_grid(64, 64);
    ASSERT_EQ(grid.size(), size_t(65 * 65));
    EXPECT_GE(grid[0], 128);
    EXPECT_LE(grid[0], 254);
    for (int i = 0; i <= 64; ++i) {
        EXPECT_EQ(grid[64 * 65 + i], grid[i]) << "row " << i;
        EXPECT_EQ(grid[i * 65 + 64], grid[i * 65]) << "column " << i;
    }
    std::srand(5);
    uint8_t* pixels = clouds_generate(64, 64, 255, 255, 255);
    ASSERT_NE(pixels, nullptr);
    int distinct[256] = {};
    for (int i = 0; i < 64 * 64; ++i) {
        const uint8_t* p = pixels + i * 4;
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
        EXPECT_EQ(p[0], grid[(i / 64) * 65 + i % 64]);
        distinct[p[0]] = 1;
    }
    int values = 0;
    for (int d : distinct) values += d;
    EXPECT_GT(values, 20);  // a plasma, not a flat fill
    // The next picture of the same size draws on from the shared generator.
    uint8_t* again = clouds_generate(64, 64, 255, 255, 255);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(std::memcmp(pixels, again, 64 * 64 * 4), 0);
    std::free(pixels);
    std::free(again);
    EXPECT_EQ(clouds_generate(0, 5, 1, 1, 1), nullptr);
}

}  // namespace
