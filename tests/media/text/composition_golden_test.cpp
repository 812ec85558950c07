// Every layer kind in one small screen, compared with a picture rendered once
// and checked by eye. GAME_UPDATE_GOLDEN=1 writes the picture anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/text/composition.h"
#include "tests/golden_picture_file.h"
#include "tests/media/text/composition_fixture.h"

namespace {

TEST_F(CompositionFolder, EveryLayerKindMatchesTheGoldenPicture)
{
    if (!have_font()) GTEST_SKIP() << "DejaVu Sans is not installed";
    copy_font("f.ttf");
    std::vector<uint8_t> logo(24 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = &logo[(size_t(y) * 24 + x) * 4];
            p[0] = uint8_t(x * 10);
            p[1] = 200;
            p[2] = uint8_t(y * 15);
            p[3] = uint8_t(x < 4 ? 0 : 255);  // transparent left edge
        }
    write_png("logo.png", 24, 16, logo);
    std::srand(1);  // the clouds draw from the shared generator
    composition_set_design(640, 512, dir.c_str());
    composition_set_output(320, 256);
    const int w = 320, h = 256;
    CompositionHolder c(read(u"FONTES\n{\n"
                             u"titre\n{\nFICHIER=\"f.ttf\"\nSIZE=64\nDEGRADE=(255,240,200)/(200,120,40)\nOMBRAGE=(2,2)\n"
                             u"OUTLINE=1\nGRAS\n}\n"
                             u"vague\n{\nFICHIER=\"f.ttf\"\nSIZE=40\nSINUS\nDEGRADE=(255,255,255)/(80,80,255)\n}\n}\n"
                             u"BITMAPS\n{\nciel\n{\nCLOUDS=(120,160,255,64,64)\n}\n"
                             u"logo\n{\nFICHIER=\"logo.png\"\nOMBRAGE=(4,4)\nOUTLINE=1\n}\n}\n"
                             u"COMPOSITION\n{\nETIRER=ciel (0,0)\nMOSAIC=logo (0,0)\nETIRER=ciel (3,-2)\n"
                             u"CARREDEGRADE=COULEUR(20,30,60) (40,150) (560,300)\nBITMAP=logo (500,40)\n"
                             u"FBITMAP=ciel (60,40)\nCTEXTE=titre (320,200) \"Golden\"\n"
                             u"TEXTE=vague (80,330) \"waves of text\"\nONDE=(3,5)\nONDEOMBREE=(2,3) (300,200)\n"
                             u"EMBOSS=(320,256,500) (1,1,1)\n}\nEND\n"));
    ASSERT_NE(c.c, nullptr);
    ASSERT_EQ(c->layer_count, 11);
    uint8_t* picture = composition_render(*c.c);
    ASSERT_NE(picture, nullptr);
    std::vector<uint8_t> rgba(picture, picture + size_t(w) * h * 4);
    std::free(picture);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // alpha carries no meaning
    const std::string golden = std::string(GAME_SOURCE_DIR) + "/tests/media/text/golden/every_layer_kind.png";
    golden_picture_compare(golden, rgba, w, h);
}

}  // namespace
