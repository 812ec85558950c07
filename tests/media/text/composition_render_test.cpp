/*
 * Writes small composition texts and PNG files into a scratch folder, renders them and compares
 * exact pixels of the RGBA result. The fixture sets the design size before each test, and its
 * render helper parses a text and hands back the finished picture. Other tests skip the parser and
 * call the drawing functions directly on a buffer they own. Design and output size are set through
 * free functions rather than passed to the render, so a test that changes them affects the drawing
 * calls that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/png_read.h"
#include "media/text/composition.h"
#include "media/text/composition_draw.h"
#include "tests/media/text/composition_fixture.h"

namespace {

// Rendered pictures are released with std::free, so the default delete[] of a unique_ptr to an
// array would not match.
struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Picture = std::unique_ptr<uint8_t[], FreeDeleter>;

class CompositionRender : public CompositionFolder {
protected:
    // Serves as design size, picture size and row stride in the pixel arithmetic, so the expected
    // coordinates below hold only for 64 x 48.
    int w = 64, h = 48;

    void SetUp() override
    {
        CompositionFolder::SetUp();
        composition_set_design(w, h, dir.c_str());
    }
    // A w x h picture with a different colour per pixel.
    std::vector<uint8_t> gradient_picture(int pw, int ph) const
    {
        // Widening to size_t first keeps the product out of int arithmetic.
        std::vector<uint8_t> rgba(size_t(pw) * ph * 4);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                uint8_t* p = &rgba[(size_t(y) * pw + x) * 4];
                // The byte wraps at 256, but 3 and 5 are odd, so columns and rows stay distinct up
                // to 256 x 256.
                p[0] = uint8_t(x * 3);
                p[1] = uint8_t(y * 5);
                p[2] = uint8_t(x + y);
                p[3] = 255;
            }
        return rgba;
    }
    Picture render(const std::u16string& text)
    {
        // A text that fails to parse records a failure and yields an empty Picture, which is why
        // callers assert the pointer before reading pixels.
        CompositionHolder c(read(text));
        EXPECT_NE(c.c, nullptr);
        return Picture(c.c ? composition_render(*c.c) : nullptr);
    }
    // No bounds check: x must stay below w and y below h.
    const uint8_t* px(const Picture& p, int x, int y) const { return p.get() + (size_t(y) * w + x) * 4; }
};

TEST_F(CompositionRender, NoLayersOrUnresolvedNamesGiveBlack)
{
    // The first text has no layer at all; the second has layers whose names no block defines. Both
    // must still give a full picture, with alpha 0 as well.
    for (const char16_t* text : {u"END", u"COMPOSITION\n{\nMOSAIC=none (0,0)\nTEXTE=none (0,0) \"a\"\nBITMAP=x (1,1)\n}"}) {
        Picture p = render(text);
        ASSERT_TRUE(p);
        for (int i = 0; i < w * h * 4; ++i) ASSERT_EQ(p[i], 0) << i;
    }
}

TEST_F(CompositionRender, MosaicCopiesAndWrapsBothWays)
{
    std::vector<uint8_t> rgba = gradient_picture(w, h);
    write_png("fond.png", w, h, rgba);
    // The offset -70 is larger than the height of 48, so a single added period would not bring it
    // back into range.
    struct Case {
        int x, y;
    } cases[] = {{0, 0}, {-3, -70}, {5, 2}};
    for (const Case& k : cases) {
        std::u16string pos = u'(' + utf16_number(k.x) + u',' + utf16_number(k.y) + u')';
        Picture p = render(u"BITMAPS\n{\nfond\n{\nFICHIER=\"fond.png\"\n}\n}\nCOMPOSITION\n{\nMOSAIC=fond " + pos + u"\n}");
        ASSERT_TRUE(p);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // C++ keeps the sign of the dividend in %, hence the second step. For y = 0 and
                // offset -70: -70 % 48 = -22, plus 48 gives row 26. Only the three colour bytes
                // are compared.
                int sx = ((x + k.x) % w + w) % w, sy = ((y + k.y) % h + h) % h;
                ASSERT_EQ(std::memcmp(px(p, x, y), &rgba[(size_t(sy) * w + sx) * 4], 3), 0) << x << "," << y;
            }
    }
}

TEST_F(CompositionRender, WaveOfAmplitudeZeroKeepsThePicture)
{
    std::vector<uint8_t> rgba = gradient_picture(w, h);
    write_png("fond.png", w, h, rgba);
    const std::u16string head = u"BITMAPS\n{\nfond\n{\nFICHIER=\"fond.png\"\n}\n}\nCOMPOSITION\n{\nMOSAIC=fond (0,0)\n";
    Picture plain = render(head + u"}");
    Picture flat = render(head + u"ONDE=(0,9)\nONDEOMBREE=(0,3) (100,100)\n}");
    // A real amplitude has to change the picture; otherwise the equality of plain and flat would
    // also pass if wave lines were ignored.
    Picture waved = render(head + u"ONDE=(8,6)\n}");
    ASSERT_TRUE(plain && flat && waved);
    EXPECT_EQ(std::memcmp(plain.get(), flat.get(), size_t(w) * h * 4), 0);
    EXPECT_NE(std::memcmp(plain.get(), waved.get(), size_t(w) * h * 4), 0);
    ComposerPicture pic{plain.get(), w, h};
    // Distance from the centre to a corner: sqrt(1024 + 576) = 40. The cone falls from 10 / 2 = 5
    // at distance 0 to 0 at distance 40.
    float r = std::sqrt(32.0f * 32.0f + 24.0f * 24.0f);
    // With count 0 the field is a cone: half the amplitude at the centre.
    EXPECT_FLOAT_EQ(composition_wave_height(pic, 32, 24, 10, 0, r), 5.0f);
    EXPECT_FLOAT_EQ(composition_wave_height(pic, 0, 0, 10, 0, r), 0.0f);
}

TEST_F(CompositionRender, EmbossOfAUniformPictureIsASpot)
{
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 100);
    write_png("grey.png", w, h, rgba);
    Picture p = render(u"BITMAPS\n{\ng\n{\nFICHIER=\"grey.png\"\n}\n}\nCOMPOSITION\n{\nMOSAIC=g (0,0)\n"
                       u"EMBOSS=(20,30,10) (1,1,1)\n}");
    ASSERT_TRUE(p);
    EXPECT_EQ(px(p, 20, 30)[0], 200);  // twice as bright at the centre
    EXPECT_EQ(px(p, 20, 30)[2], 200);
    EXPECT_EQ(px(p, 20 + 10, 30)[0], 0);  // dark from the radius on
    EXPECT_EQ(px(p, 60, 5)[1], 0);
    // Half the radius away from the centre; the bounds leave the exact falloff open.
    int mid = px(p, 25, 30)[0];
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 200);
    // No radius, no light.
    Picture dark = render(u"BITMAPS\n{\ng\n{\nFICHIER=\"grey.png\"\n}\n}\nCOMPOSITION\n{\nMOSAIC=g (0,0)\n"
                          u"EMBOSS=(20,30,0) (1,1,1)\n}");
    for (int i = 0; i < w * h * 4; i += 4) ASSERT_EQ(dark[i], 0);
}

TEST_F(CompositionRender, BoxesAndShadowsHaveSoftEdges)
{
    composition_set_design(1280, 1024, dir.c_str());
    // 64 / 1280 = 0.05, and the ramp of 24 design units shrinks to 1.2, cut to 1 pixel.
    composition_set_output(w, h);  // scale 0.05: the ramp R is 1 pixel
    std::vector<uint8_t> white(size_t(w) * h * 4, 255);
    ComposerPicture pic{white.data(), w, h};
    composition_draw_box(pic, 10, 10, 20, 10, 0, 0, 0);
    EXPECT_EQ(white[(size_t(15) * w + 20) * 4], 0);      // inner rectangle
    EXPECT_EQ(white[(size_t(10) * w + 10) * 4], 255);    // the corner keeps the background
    EXPECT_EQ(white[(size_t(9) * w + 20) * 4], 255);     // outside untouched
    // A box smaller than 2R: every pixel takes the edge blend, none the full colour.
    composition_set_design(64, 48, dir.c_str());
    std::vector<uint8_t> back(size_t(w) * h * 4, 255);
    ComposerPicture pic2{back.data(), w, h};
    // Opposite ramps overlap because 2 x 24 = 48 exceeds the side of 40, so black never fully
    // covers the white background.
    composition_draw_box(pic2, 0, 0, 40, 40, 0, 0, 0);  // R = 24
    for (int j = 0; j < 40; ++j)
        for (int k = 0; k < 40; ++k) ASSERT_GT(back[(size_t(j) * w + k) * 4], 0) << k << "," << j;
    std::vector<uint8_t> shade(size_t(w) * h * 4, 200);
    ComposerPicture pic3{shade.data(), w, h};
    composition_draw_soft_shadow(pic3, -10, 4, 40, 30, 6);
    // The shadow spans x -10 to 29 and y 4 to 33. This pixel lies deep inside, where the
    // background is halved from 200 to 100; the part left of the picture is clipped.
    EXPECT_EQ(shade[(size_t(19) * w + 12) * 4], 100);
    EXPECT_EQ(shade[(size_t(4) * w + 12) * 4], 200);  // the very edge keeps its colour
    // Far off the picture and huge: nothing written, no long loop.
    composition_draw_box(pic3, -2000000000, 5, 2000000000, 2000000000, 1, 2, 3);
    composition_draw_soft_shadow(pic3, 1000000000, 1000000000, 1000000000, 5, 6);
}

TEST_F(CompositionRender, BitmapsBlendClipAndFrame)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        rgba[i * 4] = 255;
        // Red stays 255 in the transparent rows, so a blend that ignored alpha would show up as
        // red.
        rgba[i * 4 + 3] = i < 32 ? 255 : 0;  // lower half transparent
    }
    write_png("logo.png", 8, 8, rgba);
    // Alpha is 77 too. Blending over black would give about 23, so the 77 expected below proves a
    // plain copy.
    std::vector<uint8_t> tiny(4 * 4 * 4, 77);
    write_png("tiny.png", 4, 4, tiny);
    const std::u16string head = u"BITMAPS\n{\nlogo\n{\nFICHIER=\"logo.png\"\nOUTLINE=1\n}\n"
                                u"tiny\n{\nFICHIER=\"tiny.png\"\n}\n}\nCOMPOSITION\n{\n";
    // The logo at (10,10) covers 10 to 17, which puts its one-pixel frame on 9 and 18. The last
    // logo lies far outside and must be skipped without harm.
    Picture p = render(head + u"BITMAP=logo (10,10)\nFBITMAP=tiny (40,30)\nBITMAP=logo (-4,-2)\nBITMAP=logo (60,45)\n"
                              u"BITMAP=logo (-2000000000,2000000000)\n}");
    ASSERT_TRUE(p);
    EXPECT_EQ(px(p, 10, 10)[0], 255);
    EXPECT_EQ(px(p, 12, 16)[0], 0);  // transparent half
    EXPECT_EQ(px(p, 9, 9)[1], 255);  // white frame around
    EXPECT_EQ(px(p, 18, 18)[2], 255);
    EXPECT_EQ(px(p, 11, 11)[1], 0);
    // A feathered bitmap under 10 pixels across is copied plainly.
    EXPECT_EQ(px(p, 40, 30)[0], 77);
    EXPECT_EQ(px(p, 43, 33)[2], 77);
    EXPECT_EQ(px(p, 44, 33)[2], 0);
    // Clipped at the picture's corners.
    EXPECT_EQ(px(p, 0, 0)[0], 255);
    EXPECT_EQ(px(p, 63, 47)[0], 255);
}

TEST_F(CompositionRender, StretchSpansTheBitmapAndClampsItsOffset)
{
    std::vector<uint8_t> rgba = gradient_picture(2, 2);
    write_png("s.png", 2, 2, rgba);
    std::vector<uint8_t> one(4, 90);
    write_png("one.png", 1, 1, one);
    const std::u16string head = u"BITMAPS\n{\ns\n{\nFICHIER=\"s.png\"\n}\none\n{\nFICHIER=\"one.png\"\n}\n}\n"
                                u"COMPOSITION\n{\n";
    Picture p = render(head + u"ETIRER=s (0,0)\n}");
    ASSERT_TRUE(p);
    EXPECT_EQ(px(p, 0, 0)[0], 0);
    // The blend gives 1.5 and is cut to 1; the green value below goes from 2.5 to 2 in the same
    // way.
    EXPECT_EQ(px(p, 32, 0)[0], 1);  // halfway between 0 and 3
    EXPECT_EQ(px(p, 0, 24)[1], 2);  // halfway between 0 and 5
    // The offsets 500 and -500 lie far outside the 2 x 2 source. The 1 x 1 bitmap then covers that
    // layer, so the first one only has to render without reading out of range.
    Picture shifted = render(head + u"ETIRER=s (500,-500)\nETIRER=one (3,3)\n}");
    ASSERT_TRUE(shifted);
    EXPECT_EQ(px(shifted, 10, 10)[0], 90);
}

TEST_F(CompositionRender, TextWithoutColoursIsBlackWithADarkerRim)
{
    if (!have_font()) GTEST_SKIP() << "DejaVu Sans is not installed";
    copy_font("f.ttf");
    std::vector<uint8_t> white(size_t(w) * h * 4, 255);
    write_png("white.png", w, h, white);
    const std::u16string head = u"FONTES\n{\nf\n{\nFICHIER=\"f.ttf\"\nSIZE=40\n}\n}\n"
                                u"BITMAPS\n{\nwhite\n{\nFICHIER=\"white.png\"\n}\n}\nCOMPOSITION\n{\nMOSAIC=white (0,0)\n";
    Picture p = render(head + u"TEXTE=f (4,4) \"I\"\n}");
    ASSERT_TRUE(p);
    int black = 0, changed_outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = px(p, x, y)[0];
            black += v == 0;
            // A glyph of size 40 placed at (4,4) must leave everything beyond column or row 40
            // white.
            if (v != 255 && (x > 40 || y > 40)) changed_outside++;
        }
    EXPECT_GT(black, 10);
    EXPECT_EQ(changed_outside, 0);
    // White text on white shows only its rim, which at most halves the
    // background; more outline passes darken more pixels.
    int darkened[2] = {};
    const char16_t* outlines[2] = {u"OUTLINE=0", u"OUTLINE=2"};
    for (int k = 0; k < 2; ++k) {
        // The fill cannot be seen on white, so every pixel below 255 belongs to the rim. Half of
        // 255 is 127, the lowest value allowed.
        Picture rim = render(u"FONTES\n{\nf\n{\nFICHIER=\"f.ttf\"\nSIZE=40\nDEGRADE=(255,255,255)/(255,255,255)\n" +
                             std::u16string(outlines[k]) + u"\n}\n}\nBITMAPS\n{\nwhite\n{\nFICHIER=\"white.png\"\n}\n}\n"
                             u"COMPOSITION\n{\nMOSAIC=white (0,0)\nTEXTE=f (4,4) \"I\"\n}");
        ASSERT_TRUE(rim);
        for (int i = 0; i < w * h * 4; i += 4) {
            EXPECT_GE(rim[i], 127);
            darkened[k] += rim[i] < 255;
        }
    }
    EXPECT_GT(darkened[0], 10);
    EXPECT_GT(darkened[1], darkened[0]);
    // Empty texts and texts far off the picture draw nothing.
    Picture none = render(head + u"TEXTE=f (4,4) \"\"\nTEXTE=f (-900000,4) \"abc\"\nCTEXTE=f (2000000000,9) \"x\"\n}");
    ASSERT_TRUE(none);
    for (int i = 0; i < w * h * 4; i += 4) ASSERT_EQ(none[i], 255);
}

TEST_F(CompositionRender, OutlinePassesWidenTheMask)
{
    std::vector<uint8_t> mask(7 * 7, 0);
    mask[3 * 7 + 3] = 255;
    std::vector<uint8_t> one = composition_dilate_mask(mask, 7, 7);
    EXPECT_EQ(one[3 * 7 + 3], 255);
    // An empty pixel beside a lit one gets 128.
    EXPECT_EQ(one[3 * 7 + 4], 128);
    EXPECT_EQ(one[2 * 7 + 2], 0);  // no diagonal growth
    std::vector<uint8_t> two = composition_dilate_mask(one, 7, 7);
    // Its only lit neighbour was 128, yet it gets 128 and not 64: the level does not fade with
    // each pass.
    EXPECT_EQ(two[3 * 7 + 5], 128);
    // The diagonal fills now, through the side neighbours lit by the first pass.
    EXPECT_EQ(two[2 * 7 + 2], 128);
    EXPECT_EQ(two[0], 0);  // the border stays clear
}

}  // namespace
