/*
 * Draws small figures through the device and checks the pixels they leave, mostly from tables that
 * pair a set of states with an expected result. The usual order is flat_2d for a plain starting
 * point, then the states under test, Clear, a draw and a read through pixel. States carry over
 * between table rows, so the loops set again what their rows vary. One test checks vertex layouts
 * without a device, and another counts linked programs over repeated frames. The ViewCull tests
 * record a frame and count its GL draws, to show which draws are dropped as out of view.
 */
#include <algorithm>
#include <string>

#include "platform/d3d9/d3d9_vertex_input.h"
#include "tests/platform/d3d9/capture_fixture.h"

namespace {

using Draw = DeviceFixture;

TEST_F(Draw, ScreenQuadCoversExactlyItsPixels)
{
    flat_2d();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Pixel centres sit on integer coordinates: 10..20 covers pixels 10 to 19.
    ASSERT_EQ(quad(10, 4, 20, 9, 0xffffffff), D3D_OK);
    std::vector<DWORD> pixels = back_buffer_pixels();
    for (UINT y = 0; y < HEIGHT; ++y)
        for (UINT x = 0; x < WIDTH; ++x) {
            bool inside = x >= 10 && x < 20 && y >= 4 && y < 9;
            // The top byte is masked off because only the colour matters here. ASSERT stops at the
            // first wrong pixel, where EXPECT could print a message for each pixel of the target.
            ASSERT_EQ(pixels[y * WIDTH + x] & 0xffffff, inside ? 0xffffffu : 0u) << x << "," << y;
        }
}

TEST_F(Draw, TexelsLandOnPixelsOneToOne)
{
    std::vector<DWORD> texels;
    // Red rises and green falls with the index, and blue is 255 for odd ones, so the 16 texels
    // differ and a shifted or flipped image shows. Texel 5 is red 80, green 175, blue 255.
    for (DWORD i = 0; i < 16; ++i)
        texels.push_back(0xff000000 | (i * 16) << 16 | (255 - i * 16) << 8 | (i & 1) * 255);
    IDirect3DTexture9* texture = this->texture(4, 4, D3DFMT_X8R8G8B8, texels);
    flat_2d();
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Linear filtering must give the exact texels too, with tolerance 0: a sample taken at a
    // texel's centre gives its neighbours no weight.
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // Half a pixel up and left puts texel centres on pixel centres.
        quad(9.5f, 19.5f, 13.5f, 23.5f, 0xffffffff);
        // The quad starts at 9.5, 19.5, so the centre of texel 0,0 falls on 10, 20 and texel x,y
        // on pixel 10 + x, 20 + y. Columns 9 and 14, just outside, must stay black.
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x)
                EXPECT_TRUE(near_color(pixel(10 + x, 20 + y), texels[y * 4 + x] & 0xffffff, 0))
                    << "filter " << filter << " texel " << x << "," << y;
        EXPECT_EQ(pixel(9, 20), 0u);
        EXPECT_EQ(pixel(14, 23), 0u);
    }
    texture->Release();
}

TEST_F(Draw, CullingFollowsTheWindingSeenOnScreen)
{
    flat_2d();
    // Clockwise on screen (y down), then counter-clockwise.
    ScreenVertex clockwise[3] = {{4, 4, 0.5f, 1, 0xffff0000, 0, 0},
                                 {28, 4, 0.5f, 1, 0xffff0000, 0, 0},
                                 {4, 28, 0.5f, 1, 0xffff0000, 0, 0}};
    // Swapping the last two corners reverses the winding and keeps the same area, so pixel 8,8 is
    // inside both triangles.
    ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    // The cull state names the winding that is thrown away: D3DCULL_CW drops the clockwise
    // triangle and keeps the other.
    struct Case {
        DWORD cull;
        bool clockwise_drawn, counter_drawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        for (int which = 0; which < 2; ++which) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, which == 0 ? clockwise : counter, sizeof(ScreenVertex));
            bool drawn = pixel(8, 8) == 0xff0000u;
            EXPECT_EQ(drawn, which == 0 ? c.clockwise_drawn : c.counter_drawn) << "cull " << c.cull << " " << which;
        }
    }
}

TEST_F(Draw, TextureStageOperationsCombineAsDirect3D)
{
    // Texture T = (200, 100, 50, a 128) and diffuse D = (100, 150, 250, a 64).
    IDirect3DTexture9* texture = this->texture(1, 1, D3DFMT_A8R8G8B8, {0x80c86432});
    const D3DCOLOR diffuse = 0x406496fa;
    // Expected colours are worked out per channel and clamped to 0..255. Modulate gives red 200 *
    // 100 / 255 = 78 (0x4e); add gives 300, clamped to 0xff; subtract gives green 100 - 150,
    // clamped to 0. Blending by texture alpha weights the texture by 128 / 255, so red is about
    // 150 (0x96). The dot product comes out negative, about -0.74, and so is black.
    struct Case {
        DWORD op, arg1, arg2;
        DWORD expected;
    } cases[] = {
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xc86432},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x6496fa},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x4e3b31},      // T*D/255
        {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x9c7662},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xfffaff},
        {D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xad7bad},     // T+D-127.5
        {D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x640000},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, 0x808080},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0x379bcd},
        {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x102030},
        // 4 * ((T-0.5) . (D-0.5)) replicated.
        {D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x000000},
        {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x967d95},
    };
    flat_2d();
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff102030);
    device->SetTexture(0, texture);
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        quad(0, 0, 8, 8, diffuse);
        // The comparison is near_color rather than exact because of rounding: signed addition, for
        // one, lands on halves such as 200 + 100 - 127.5 = 172.5.
        EXPECT_TRUE(near_color(pixel(4, 4), c.expected)) << "op " << c.op << " args " << c.arg1 << "," << c.arg2;
    }
    texture->Release();
}

TEST_F(Draw, FlatShadingTakesTheFirstVertexColour)
{
    flat_2d();
    ScreenVertex v[3] = {{0, 0, 0.5f, 1, 0xffff0000, 0, 0},
                         {32, 0, 0.5f, 1, 0xff00ff00, 0, 0},
                         {0, 32, 0.5f, 1, 0xff0000ff, 0, 0}};
    // OpenGL by default takes a flat colour from the last vertex, Direct3D from the first. The
    // three pixels read lie near the red, green and blue corners, and each must be red.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex));
    EXPECT_EQ(pixel(2, 2), 0xff0000u);
    EXPECT_EQ(pixel(28, 2), 0xff0000u);
    EXPECT_EQ(pixel(2, 28), 0xff0000u);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex));
    // Near the second corner the weights are about 1/16 red, 7/8 green and 1/16 blue, or (16, 223,
    // 16). The tolerance of 24 takes that in around the expected (15, 239, 0).
    EXPECT_TRUE(near_color(pixel(28, 2), 0x0fef00, 24));
}

// Stage 0 gives the diffuse colour D = (0x33, 0x66, 0x99) modulated by its
// texture, stage 1 combines its own with that. A stage without its texture
// reads it as opaque black, and one whose first colour argument is that
// texture is disabled with every stage above it.
TEST_F(Draw, StagesChainAndAStageWithoutItsTextureEndsTheChain)
{
    IDirect3DTexture9* red = this->texture(1, 1, D3DFMT_X8R8G8B8, {0x00ff0000});
    IDirect3DTexture9* grey = this->texture(1, 1, D3DFMT_X8R8G8B8, {0x00808080});
    // The first row gives D itself, since stage 0 is disabled for lack of its texture. In the
    // second, D times red is 0x330000, and adding grey gives 0x33 + 0x80 = 0xb3 in red and 0x80
    // elsewhere. The last two rows put the missing texture in the second argument, so stage 1
    // stays on and reads opaque black: colour 0x000000, alpha 0xff.
    struct Case {
        const char* what;
        IDirect3DTexture9* texture0;
        DWORD op0;
        IDirect3DTexture9* texture1;
        DWORD op1, arg1, arg2;
        DWORD expected;
    } cases[] = {
        {"no texture, modulate: D", nullptr, D3DTOP_MODULATE, nullptr, D3DTOP_DISABLE, 0, 0, 0x336699},
        {"D times red, plus grey", red, D3DTOP_MODULATE, grey, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, 0xb38080},
        {"stage 1 disabled", red, D3DTOP_MODULATE, grey, D3DTOP_DISABLE, 0, 0, 0x330000},
        {"stage 0 disabled: D alone", red, D3DTOP_DISABLE, grey, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, 0x336699},
        {"stage 1 adds its missing texture", red, D3DTOP_MODULATE, nullptr, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT,
         0x330000},
        {"stage 1 modulates by its missing texture", red, D3DTOP_MODULATE, nullptr, D3DTOP_MODULATE, D3DTA_TEXTURE,
         D3DTA_CURRENT, 0x330000},
        {"untextured stage 0 leaves stage 1 out", nullptr, D3DTOP_MODULATE, grey, D3DTOP_ADD, D3DTA_TEXTURE,
         D3DTA_CURRENT, 0x336699},
        {"a missing texture as second argument is black", red, D3DTOP_MODULATE, nullptr, D3DTOP_SELECTARG2,
         D3DTA_CURRENT, D3DTA_TEXTURE, 0x000000},
        {"a missing texture's alpha, put in the colour, is opaque", red, D3DTOP_MODULATE, nullptr, D3DTOP_SELECTARG2,
         D3DTA_CURRENT, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, 0xffffff},
    };
    flat_2d();
    // Stage 1 would read coordinate set 1 by default, but the screen vertices carry a single set,
    // so it is pointed at set 0.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    for (const Case& c : cases) {
        device->SetTexture(0, c.texture0);
        device->SetTexture(1, c.texture1);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op0);
        device->SetTextureStageState(1, D3DTSS_COLOROP, c.op1);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(1, D3DTSS_COLORARG2, c.arg2);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        quad(0, 0, 8, 8, 0xff336699);
        EXPECT_TRUE(near_color(pixel(4, 4), c.expected)) << c.what;
    }
    red->Release();
    grey->Release();
}

TEST_F(Draw, AlphaTestComparesTheEightBitAlphaWithTheReference)
{
    // Several rows sit on and right beside the reference, for instance 0x80 against 0x80 and 0x81,
    // so an alpha that is off by a single step changes the outcome.
    struct Case {
        DWORD func, ref, alpha;
        bool drawn;
    } cases[] = {
        {D3DCMP_ALWAYS, 0, 0, true},        {D3DCMP_NEVER, 0, 255, false},
        {D3DCMP_EQUAL, 0x80, 0x80, true},   {D3DCMP_EQUAL, 0x80, 0x81, false},
        {D3DCMP_GREATER, 0x80, 0x80, false}, {D3DCMP_GREATER, 0x80, 0x81, true},
        {D3DCMP_GREATEREQUAL, 0x80, 0x80, true}, {D3DCMP_LESS, 0x80, 0x7f, true},
        {D3DCMP_LESS, 0x80, 0x80, false},   {D3DCMP_NOTEQUAL, 0x80, 0x80, false},
        {D3DCMP_LESSEQUAL, 0x10, 0x10, true},
    };
    flat_2d();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Alpha comes from the quad's colour instead of the texture argument, which would read as
    // opaque with no texture bound and hide the value under test.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->SetRenderState(D3DRS_ALPHAREF, c.ref);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        quad(0, 0, 8, 8, (c.alpha << 24) | 0xffffff);
        EXPECT_EQ(pixel(4, 4) == 0xffffffu, c.drawn) << c.func << " " << c.ref << " " << c.alpha;
    }
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
    quad(0, 0, 8, 8, 0x00ffffff);
    EXPECT_EQ(pixel(4, 4), 0xffffffu);
}

TEST_F(Draw, BlendFactorsAndDepthFunctions)
{
    flat_2d();
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // With source alpha 64 / 255, about 0.25, red is 200 * 0.25 = 50 (0x32), green stays 100 and
    // blue is 200 * 0.75 = 150 (0x96). D3DBLEND_DESTCOLOR multiplies the two colours, so green is
    // 100 * 100 / 255 = 39 (0x27). The inverse source colour keeps 155 / 255 of the green, about
    // 61 (0x3d), and the whole of the blue, as the source has none.
    struct Blend {
        DWORD src, dst;
        DWORD expected;  // source (200, 100, 0, a 64) over destination (0, 100, 200)
    } blends[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xc86400},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x326496},
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xc8c8c8},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0x002700},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0x002700},
        {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0x003dc8},
    };
    for (const Blend& b : blends) {
        device->SetRenderState(D3DRS_SRCBLEND, b.src);
        device->SetRenderState(D3DRS_DESTBLEND, b.dst);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0064c8, 1.0f, 0);
        quad(0, 0, 8, 8, 0x40c86400);
        EXPECT_TRUE(near_color(pixel(4, 4), b.expected)) << b.src << " " << b.dst;
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Outcomes for a quad at depth 0.25 and one at 0.75, each drawn over one at 0.5. D3DCMP_EQUAL
    // draws neither, as neither depth is 0.5.
    struct Depth {
        DWORD func;
        bool nearer_drawn, farther_drawn;
    } depths[] = {{D3DCMP_LESS, true, false},  {D3DCMP_GREATER, false, true}, {D3DCMP_ALWAYS, true, true},
                  {D3DCMP_NEVER, false, false}, {D3DCMP_EQUAL, false, false}, {D3DCMP_NOTEQUAL, true, true}};
    for (const Depth& d : depths) {
        for (int which = 0; which < 2; ++which) {
            // The base quad is drawn with D3DCMP_ALWAYS so that depth 0.5 is stored whatever
            // function the pass before left behind; D3DCMP_NEVER or D3DCMP_GREATER would reject it
            // against the cleared 1.0.
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            quad(0, 0, 8, 8, 0xff0000ff, 0.5f);
            device->SetRenderState(D3DRS_ZFUNC, d.func);
            quad(0, 0, 8, 8, 0xffff0000, which == 0 ? 0.25f : 0.75f);
            EXPECT_EQ(pixel(4, 4) == 0xff0000u, which == 0 ? d.nearer_drawn : d.farther_drawn)
                << "func " << d.func << " " << which;
        }
    }
    // Without depth writes the second quad does not hide the third.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // The depth buffer keeps its cleared 1.0, so the green quad at 0.5 passes D3DCMP_LESS. Had the
    // blue one written its 0.25, green would be rejected and the pixel would stay blue.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    quad(0, 0, 8, 8, 0xff0000ff, 0.25f);
    quad(0, 0, 8, 8, 0xff00ff00, 0.5f);
    EXPECT_EQ(pixel(4, 4), 0x00ff00u);
}

TEST_F(Draw, StencilOperationsAndTwoSidedStencil)
{
    flat_2d();
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    ScreenVertex clockwise[3] = {{0, 0, 0.5f, 1, 0xffffffff, 0, 0},
                                 {16, 0, 0.5f, 1, 0xffffffff, 0, 0},
                                 {0, 16, 0.5f, 1, 0xffffffff, 0, 0}};
    ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    // Counts, then tests the count with EQUAL: draws show which count was reached.
    auto count_after = [&](DWORD op, DWORD start, bool use_counter_face) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 1.0f, start);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILPASS, op);
        // Colour writes are off while counting, so the pixel stays black and turns white only when
        // a probing quad matches.
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, use_counter_face ? counter : clockwise, sizeof(ScreenVertex));
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
        // The probing quads must not alter the count they read, so the pass operation goes back to
        // D3DSTENCILOP_KEEP for both faces.
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_EQUAL);
        // Tries the candidates in turn as the reference; D3DCMP_EQUAL lets the quad through only
        // when the reference matches the stored count. Incrementing 255 wraps to 0, so the first
        // try draws and 0 is returned. A result of 999 means that none of the six matched.
        for (DWORD value : {0u, 1u, 2u, 254u, 255u, 7u}) {
            device->SetRenderState(D3DRS_STENCILREF, value);
            quad(0, 0, 4, 4, 0xffffffff);
            if (pixel(1, 1) == 0xffffffu)
                return value;
        }
        return 999u;
    };
    // The plain increment and decrement wrap at the ends of eight bits, 255 to 0 and 0 to 255,
    // while the SAT forms stay where they are.
    struct Case {
        DWORD op, start, expected;
    } cases[] = {
        {D3DSTENCILOP_KEEP, 1, 1},      {D3DSTENCILOP_ZERO, 7, 0},      {D3DSTENCILOP_REPLACE, 0, 7},
        {D3DSTENCILOP_INCR, 255, 0},    {D3DSTENCILOP_INCRSAT, 255, 255}, {D3DSTENCILOP_DECR, 0, 255},
        {D3DSTENCILOP_DECRSAT, 0, 0},   {D3DSTENCILOP_INCR, 1, 2},
    };
    for (const Case& c : cases) {
        // D3DSTENCILOP_REPLACE writes the reference, and count_after leaves it at the last value
        // it tried, so 7 is set again for each row.
        device->SetRenderState(D3DRS_STENCILREF, 7);
        EXPECT_EQ(count_after(c.op, c.start, false), c.expected) << "op " << c.op << " from " << c.start;
    }
    // Two-sided: counter-clockwise faces use the CCW states.
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
    device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    // The plain pass operation is still D3DSTENCILOP_KEEP from count_after. The count can
    // therefore go from 1 to 0 only if the counter-clockwise triangle uses the CCW operation, and
    // the quad tested against 0 then shows it.
    device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 1.0f, 1);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILREF, 0);
    quad(0, 0, 4, 4, 0xffffffff);  // clockwise: tested with the plain states
    EXPECT_EQ(pixel(1, 1), 0xffffffu);
}

TEST_F(Draw, IndexedDrawsHonourStartIndexAndRejectIndicesPastTheStream)
{
    flat_2d();
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, SCREEN_FVF, D3DPOOL_MANAGED,
                                         &vertices, nullptr),
              D3D_OK);
    // Vertices 0 to 2 form a red triangle at the top left and 3 to 5 a green one further in, so
    // the colour tells which vertices a draw used.
    ScreenVertex data[6] = {{0, 0, 0.5f, 1, 0xffff0000, 0, 0},  {8, 0, 0.5f, 1, 0xffff0000, 0, 0},
                            {0, 8, 0.5f, 1, 0xffff0000, 0, 0},  {20, 20, 0.5f, 1, 0xff00ff00, 0, 0},
                            {28, 20, 0.5f, 1, 0xff00ff00, 0, 0}, {20, 28, 0.5f, 1, 0xff00ff00, 0, 0}};
    void* p = nullptr;
    vertices->Lock(0, 0, &p, D3DLOCK_NOSYSLOCK);
    memcpy(p, data, sizeof data);
    vertices->Unlock();
    for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
        UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
        IDirect3DIndexBuffer9* indices = nullptr;
        // Seven indices are stored for six vertices: the last one, 6, is there to point past the
        // stream.
        ASSERT_EQ(device->CreateIndexBuffer(7 * size, 0, format, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
        uint32_t values[7] = {0, 1, 2, 3, 4, 5, 6};
        indices->Lock(0, 0, &p, 0);
        for (int i = 0; i < 7; ++i)
            memcpy((BYTE*)p + i * size, &values[i], size);
        indices->Unlock();
        device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
        device->SetIndices(indices);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The vertex range given is only a hint.
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 1, 3, 1), D3D_OK);
        // Start index 3 picks indices 3, 4 and 5, the green triangle, although the range passed
        // names only vertex 4. The red one must be absent.
        EXPECT_EQ(pixel(21, 21), 0x00ff00u);
        EXPECT_EQ(pixel(1, 1), 0u);
        // Index 6 lies past the six vertices; more indices than the buffer holds.
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 7, 4, 1), D3DERR_INVALIDCALL);
        // Two triangles from index 3 need the indices at 3 to 8, and the buffer ends at 6.
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 3, 2), D3DERR_INVALIDCALL);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 1), D3DERR_INVALIDCALL);
        // A stride of 0 is refused for this draw; with the real stride restored the same draw
        // succeeds, so a refusal does not spoil later draws.
        device->SetStreamSource(0, vertices, 0, 0);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
        device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        EXPECT_EQ(pixel(1, 1), 0xff0000u);
        device->SetIndices(nullptr);
        indices->Release();
    }
    vertices->Release();
    IDirect3DVertexBuffer9* huge = nullptr;
    // Asks for 1 GiB. The failure must come back as an error code, with the output pointer left
    // null.
    EXPECT_EQ(device->CreateVertexBuffer(0x40000000, 0, 0, D3DPOOL_MANAGED, &huge, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(huge, nullptr);
}

TEST(VertexFormats, FlexibleCodesGiveTheDirect3DLayouts)
{
    // 0x142 is a position (12 bytes), diffuse (4) and one texture set (8): stride 24, diffuse at
    // 12. 0x114E puts five 4-byte blend values after the position, the last holding packed
    // indices, so diffuse sits at 12 + 20 = 32 and the stride is 32 + 4 + 8 = 44.
    struct Case {
        DWORD fvf;
        UINT stride;
        UINT diffuse_offset;  // 0xff: none
    } cases[] = {
        {0x042, 16, 12},  {0x044, 20, 16},  {0x142, 24, 12},  {0x144, 28, 16},  {0x112, 32, 0xff},
        {0x242, 32, 12},  {0x342, 40, 12},  {0x252, 44, 24},  {0x452, 60, 24},  {0x114E, 44, 32},
        {0x104E, 36, 32}, {0x124E, 52, 32}, {0x111E, 52, 0xff}, {0x134E, 60, 32}, {0x125E, 64, 44},
        {0x145E, 80, 44},
    };
    for (const Case& c : cases) {
        UINT stride = 0;
        std::vector<D3DVERTEXELEMENT9> elements = d3d9_fvf_elements(c.fvf, &stride);
        EXPECT_EQ(stride, c.stride) << std::hex << c.fvf;
        UINT diffuse = 0xff;
        for (const D3DVERTEXELEMENT9& e : elements)
            if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0)
                diffuse = e.Offset;
        EXPECT_EQ(diffuse, c.diffuse_offset) << std::hex << c.fvf;
    }
}

TEST_F(Draw, SkinnedLayoutDrawsWithItsWeightsIgnored)
{
    // XYZB5 with UBYTE4 indices, diffuse and one texture set, without vertex blending.
    struct Vertex {
        float x, y, z;
        float weights[4];
        BYTE indices[4];
        D3DCOLOR color;
        float u, v;
    };
    // The struct has to match the 44-byte stride the table above expects for 0x114E; padding would
    // shift the colour.
    static_assert(sizeof(Vertex) == 44);
    // The corners at 3 make one triangle cover the whole view under the default identity
    // transforms. The weights and indices have to be stepped over: a colour read from the wrong
    // offset would not come out green.
    Vertex v[3] = {{-1, -1, 0.5f, {0.5f, 0.5f, 0, 0}, {0, 1, 2, 3}, 0xff00ff00, 0, 0},
                   {3, -1, 0.5f, {0.5f, 0.5f, 0, 0}, {0, 1, 2, 3}, 0xff00ff00, 0, 0},
                   {-1, 3, 0.5f, {0.5f, 0.5f, 0, 0}, {0, 1, 2, 3}, 0xff00ff00, 0, 0}};
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(0x114E);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), 0x00ff00u);
}

TEST_F(Draw, SteadyFrameCompilesNothing)
{
    IDirect3DTexture9* texture = this->texture(1, 1, D3DFMT_X8R8G8B8, {0x00ff0000});
    auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        flat_2d();
        device->SetTexture(0, nullptr);
        quad(0, 0, 8, 8, 0xffffffff);
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        quad(0, 0, 8, 8, 0xffffffff);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        quad(0, 0, 8, 8, 0xffffffff);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    // The first frame links what it needs: one program for the untextured quad, one for the
    // textured quad with alpha test and one for flat shading. The later frames repeat the same
    // states and must find these ready, so the count stays at 3.
    frame();
    UINT linked = d3d9_programs_linked(device);
    EXPECT_EQ(linked, 3u);
    frame();
    frame();
    EXPECT_EQ(d3d9_programs_linked(device), linked);
    texture->Release();
}

// Draws that cannot reach the view are left out before GL sees them; those
// that reach it must still light its edge pixels. GL draws are counted
// through the frame capture, which records every one.
class ViewCull : public CaptureFixture {
protected:
    // The GL draws `draw` makes in one frame over a black target.
    template <class F>
    int gl_draws(F draw)
    {
        // Present closes the recorded frame, so the capture is taken after it. Clears are recorded
        // as commands too and are left out of the count. Callers read pixels afterwards and rely
        // on the back buffer keeping its picture through Present.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        d3d9_frame_capture_start();
        draw();
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const D3D9CapturedFrame frame = d3d9_frame_capture_take();
        return int(std::count_if(frame.commands.begin(), frame.commands.end(),
                                 [](const D3D9CapturedCommand& c) { return !c.clear; }));
    }
};

// A vertex shader placing (x, y) at (x, y) * c0 + c1 in clip space.
const char* const PLACING_BODY =
    "layout(location = 0) in vec4 v0;\n"
    "layout(location = 1) in vec4 v1;\n"
    "void main() {\n"
    "  oD0 = v1; oD1 = vec4(0.0);\n"
    "  oT0 = vec4(0.0); oT1 = vec4(0.0); oT2 = vec4(0.0); oT3 = vec4(0.0);\n"
    "  oT4 = vec4(0.0); oT5 = vec4(0.0); oT6 = vec4(0.0); oT7 = vec4(0.0);\n"
    "  d3d_set_position(vec4(v0.xy * c[0].xy + c[1].xy, 0.5, 1.0));\n"
    "}\n";
// The last number is the location the shader body declares: position feeds v0 at 0 and colour
// feeds v1 at 1, so the two must change together.
const D3DGLSLVertexInput PLACING_INPUTS[] = {{D3DDECLUSAGE_POSITION, 0, 0}, {D3DDECLUSAGE_COLOR, 0, 1}};

TEST_F(ViewCull, DrawsBeyondAnEdgeMakeNoGLDrawAndDrawsReachingItLightItsPixels)
{
    struct ObjectVertex {
        float x, y, z;
        D3DCOLOR color;
    };
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ObjectVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vertices,
                                         nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    const WORD corners[6] = {0, 1, 2, 0, 2, 3};
    void* p = nullptr;
    indices->Lock(0, 0, &p, 0);
    memcpy(p, corners, sizeof corners);
    indices->Unlock();
    // A quad over the view along one axis and from far out to `reach` pixels
    // past the centre of the edge pixel along the other (negative: short of it).
    enum Edge { LEFT, RIGHT, TOP, BOTTOM };
    enum class Kind { Screen, Object, Indexed };
    struct Case {
        Kind kind;
        Edge edge;
        float reach;
    };
    // Three kinds, four edges and two reaches make 24 cases; 0.1 just takes in the centre of the
    // edge pixel, -8 stops eight pixels before it.
    std::vector<Case> cases;
    for (Kind kind : {Kind::Screen, Kind::Object, Kind::Indexed})
        for (Edge edge : {LEFT, RIGHT, TOP, BOTTOM})
            for (float reach : {0.1f, -8.0f})
                cases.push_back({kind, edge, reach});
    for (const Case& c : cases) {
        flat_2d();
        const bool across = c.edge == LEFT || c.edge == RIGHT;
        const float size = float(across ? WIDTH : HEIGHT);
        const bool low = c.edge == LEFT || c.edge == TOP;
        // In target pixels: the edge pixel's centre is 0 or size - 1.
        const float inner = low ? c.reach : size - 1.0f - c.reach;
        // At the left edge a reach of 0.1 gives x from -40 to 0.1, which takes in pixel centre 0;
        // a reach of -8 gives -40 to -8. At the right edge of a 64-pixel target the same reaches
        // give 62.9 to 104, around centre 63, and 71 to 104, beyond it.
        const float outer = low ? -40.0f : size + 40.0f;
        const float lo = std::min(inner, outer), hi = std::max(inner, outer);
        const float x0 = across ? lo : -40.0f, x1 = across ? hi : WIDTH + 40.0f;
        const float y0 = across ? -40.0f : lo, y1 = across ? HEIGHT + 40.0f : hi;
        const int draws = gl_draws([&] {
            if (c.kind == Kind::Screen) {
                EXPECT_EQ(quad(x0, y0, x1, y1, 0xffffffff), D3D_OK);
                return;
            }
            // Identity transforms: pixel centre k is at clip 2 k / size - 1, y pointing up.
            auto clip_x = [](float x) { return 2.0f * x / float(WIDTH) - 1.0f; };
            auto clip_y = [](float y) { return 1.0f - 2.0f * y / float(HEIGHT); };
            const ObjectVertex quad_corners[4] = {{clip_x(x0), clip_y(y0), 0.5f, 0xffffffff},
                                                  {clip_x(x1), clip_y(y0), 0.5f, 0xffffffff},
                                                  {clip_x(x1), clip_y(y1), 0.5f, 0xffffffff},
                                                  {clip_x(x0), clip_y(y1), 0.5f, 0xffffffff}};
            // The buffer is refilled for each case, in the corner order that both the fan and the
            // indices rely on.
            vertices->Lock(0, 0, &p, 0);
            memcpy(p, quad_corners, sizeof quad_corners);
            vertices->Unlock();
            device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            device->SetStreamSource(0, vertices, 0, sizeof(ObjectVertex));
            device->SetIndices(indices);
            EXPECT_EQ(c.kind == Kind::Object ? device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2)
                                             : device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2),
                      D3D_OK);
        });
        const bool reaches = c.reach > 0;
        const UINT edge_x = c.edge == LEFT ? 0 : c.edge == RIGHT ? WIDTH - 1 : WIDTH / 2;
        const UINT edge_y = c.edge == TOP ? 0 : c.edge == BOTTOM ? HEIGHT - 1 : HEIGHT / 2;
        const char* kind_names[] = {"screen", "object", "indexed"};
        const char* edge_names[] = {"left", "right", "top", "bottom"};
        const std::string name = std::string(kind_names[int(c.kind)]) + " draw at the " + edge_names[c.edge] +
                                 " edge, reach " + std::to_string(c.reach);
        // Both checks matter: the count shows that draws out of view are dropped, and the pixel
        // shows that a draw reaching the edge by a tenth of a pixel is not dropped with them.
        EXPECT_EQ(draws, reaches ? 1 : 0) << name;
        EXPECT_EQ(pixel(edge_x, edge_y), reaches ? 0xffffffu : 0u) << name;
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
}

// A vertex shader may move any vertex into view: with one set, the raw
// positions say nothing and the draw is made. Both layouts hold a quad from
// x -900 to -100, which the shader scales onto the whole target.
TEST_F(ViewCull, DrawsThroughAVertexShaderAreNeverLeftOut)
{
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device->CreateVertexShaderGLSL(PLACING_BODY, PLACING_INPUTS, 2, &shader), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetVertexShader(shader);
    // x -900..-100 onto clip -1..1; y 0..48 (screen) or 1..-1 (object) onto clip 1..-1.
    struct Layout {
        // The shader computes position * scale + offset. For x, -900 / 400 + 1.25 = -1 and -100 /
        // 400 + 1.25 = 1. For screen rows, 0 gives 1 and HEIGHT gives -2 + 1 = -1; object rows are
        // already in clip range and pass unchanged.
        const char* name;
        float scale[4], offset[4];
    } layouts[] = {{"screen", {1 / 400.0f, -2.0f / HEIGHT, 0, 0}, {1.25f, 1.0f, 0, 0}},
                   {"object", {1 / 400.0f, 1.0f, 0, 0}, {1.25f, 0.0f, 0, 0}}};
    struct ObjectVertex {
        float x, y, z;
        D3DCOLOR color;
    };
    // Taken as clip coordinates these x values lie far left of the view, so a test on the raw
    // positions would drop the draw.
    const ObjectVertex object[4] = {{-900, 1, 0.5f, 0xffffffff}, {-100, 1, 0.5f, 0xffffffff},
                                    {-100, -1, 0.5f, 0xffffffff}, {-900, -1, 0.5f, 0xffffffff}};
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof object, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vertices, nullptr),
              D3D_OK);
    void* p = nullptr;
    vertices->Lock(0, 0, &p, 0);
    memcpy(p, object, sizeof object);
    vertices->Unlock();
    for (const Layout& l : layouts) {
        device->SetVertexShaderConstantF(0, l.scale, 1);
        device->SetVertexShaderConstantF(1, l.offset, 1);
        const bool screen = l.name[0] == 's';
        const int draws = gl_draws([&] {
            if (screen) {
                device->SetFVF(SCREEN_FVF);
                EXPECT_EQ(quad(-900, 0, -100, float(HEIGHT), 0xffffffff), D3D_OK);
            } else {
                device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
                device->SetStreamSource(0, vertices, 0, sizeof(ObjectVertex));
                EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
            }
        });
        EXPECT_EQ(draws, 1) << l.name;
        // The first, middle and last columns show that the quad was stretched over the full width.
        for (UINT x : {0u, WIDTH / 2, WIDTH - 1})
            EXPECT_EQ(pixel(x, HEIGHT / 2), 0xffffffu) << l.name << " at " << x;
    }
    // The shader and the stream are unbound before their release, so the device no longer holds
    // them.
    device->SetVertexShader(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    vertices->Release();
    shader->Release();
}

}  // namespace
