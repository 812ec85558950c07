// Vertex layouts, the attribute writers and colour packing, on a container
// whose "locked" vertices are a plain array.
#include "engine/container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ContainerLayout, FlagsGiveFormatStrideAndFvf)
{
    const struct {
        int32_t flags;
        int format;
        int stride;
        DWORD fvf;
    } CASES[] = {
        {0x100D, 5, 32, 0x112}, {0x8D, 5, 32, 0x112},  {0x87, 3, 24, 0x142},  {0xA5, 1, 24, 0x142},
        {0xC7, 4, 32, 0x242},   {0x687, 7, 40, 0x342}, {0x8087, 35, 44, 0x114E}, {0x03, 2, 16, 0x42},
        {0x200, 6, 32, 0x242},  {0x40408, 9, 60, 0x452}, {0x8002, 34, 36, 0x104E}, {0x8008, 37, 52, 0x111E},
        {0x40408 | 0x8000, 41, 80, 0x145E}, {0, 0, 24, 0x142},
    };
    for (const auto& c : CASES) {
        const int format = container_format_for_flags(c.flags);
        EXPECT_EQ(format, c.format) << std::hex << c.flags;
        VertexLayout layout;
        ASSERT_TRUE(vertex_layout_for_format(format, &layout));
        EXPECT_EQ(layout.stride, c.stride) << std::hex << c.flags;
        EXPECT_EQ(vertex_size_for_format(format), c.stride);
        EXPECT_EQ(layout.fvf, c.fvf) << std::hex << c.flags;
    }
    // Format 8 has a layout though no flags give it; other codes have none.
    EXPECT_EQ(vertex_size_for_format(8), 44);
    EXPECT_EQ(vertex_size_for_format(40), 64);
    for (int bad : {10, 31, 42, -1})
        EXPECT_EQ(vertex_size_for_format(bad), 0) << bad;
}

// A container of one format whose writers go to `bytes` (and to a copy).
struct ArrayContainer {
    VertexBufferContainer c;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> copy;

    ArrayContainer(int format, int vertices)
    {
        c.format = format;
        c.stride = vertex_size_for_format(format);
        c.vertex_capacity = vertices;
        bytes.assign(static_cast<size_t>(c.stride) * vertices + 4, 0xAB);
        copy = bytes;
        c.locked_vertices = bytes.data();
        c.vertex_copy = copy.data();
    }
    ~ArrayContainer()
    {
        c.locked_vertices = nullptr;
        c.vertex_copy = nullptr;
    }
    float f(int vertex, int offset) const
    {
        float v;
        memcpy(&v, &bytes[static_cast<size_t>(vertex) * c.stride + offset], 4);
        return v;
    }
    uint32_t word(int vertex, int offset) const
    {
        uint32_t v;
        memcpy(&v, &bytes[static_cast<size_t>(vertex) * c.stride + offset], 4);
        return v;
    }
    bool untouched() const
    {
        for (uint8_t b : bytes)
            if (b != 0xAB)
                return false;
        return true;
    }
};

TEST(ContainerLayout, WritersUseTheFormatsOffsetsAndSkipMissingAttributes)
{
    // uv1 lands at its offset where the layout has it, nowhere otherwise.
    const struct {
        int format;
        int uv1;
    } UV1[] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {5, -1}, {4, 24}, {6, 24}, {7, 24}, {8, 36}, {9, 36},
               {36, 44}, {41, 56}};
    for (const auto& c : UV1) {
        ArrayContainer a(c.format, 2);
        a.c.set_uv1(1, 0.25f, 0.75f);
        if (c.uv1 < 0) {
            EXPECT_TRUE(a.untouched()) << c.format;
            continue;
        }
        EXPECT_EQ(a.f(1, c.uv1), 0.25f) << c.format;
        EXPECT_EQ(a.f(1, c.uv1 + 4), 0.75f) << c.format;
        EXPECT_EQ(a.bytes, a.copy) << "copy follows, format " << c.format;
    }
    ArrayContainer lit(5, 1);
    lit.c.set_color3(0, 1, 1, 1);
    EXPECT_TRUE(lit.untouched());
    lit.c.set_normal(0, 0, 0, 1);
    EXPECT_EQ(lit.f(0, 20), 1.0f);

    ArrayContainer plain(2, 1);
    plain.c.set_uv0(0, 1, 1);
    plain.c.set_normal(0, 1, 1, 1);
    EXPECT_TRUE(plain.untouched());
    plain.c.set_color4(0, 0, 0, 0, 0);
    EXPECT_EQ(plain.word(0, 12), 0u);

    // Skinned: weights at 12, indices at 28, everything else 20 bytes on.
    ArrayContainer skinned(35, 1);
    skinned.c.set_blend_weight(0, 2, 0.5f);
    skinned.c.set_blend_index(0, 3, 7);
    skinned.c.set_color3(0, 0, 0, 1);
    skinned.c.set_uv0(0, 0.5f, 0.5f);
    EXPECT_EQ(skinned.f(0, 20), 0.5f);
    EXPECT_EQ(skinned.bytes[31], 7);
    EXPECT_EQ(skinned.word(0, 32), 0xFF0000FFu);
    EXPECT_EQ(skinned.f(0, 36), 0.5f);
    ArrayContainer unskinned(3, 1);
    unskinned.c.set_blend_weight(0, 0, 1.0f);
    unskinned.c.set_blend_index(0, 0, 1);
    EXPECT_TRUE(unskinned.untouched());
}

TEST(ContainerLayout, WritersIgnoreVerticesOutsideTheContainer)
{
    ArrayContainer a(0, 2);
    for (int vertex : {-1, 2, 1000}) {
        a.c.set_position(vertex, 1, 2, 3);
        a.c.set_uv0(vertex, 1, 2);
        a.c.set_color4(vertex, 1, 1, 1, 1);
    }
    EXPECT_TRUE(a.untouched());
    VertexBufferContainer unlocked;
    unlocked.format = 0;
    unlocked.stride = 24;
    unlocked.vertex_capacity = 4;
    unlocked.set_position(0, 1, 2, 3);  // no buffer: nothing to write through
    unlocked.set_triangle(0, 0, 1, 2);
}

TEST(ContainerLayout, ColoursPackAsArgbBytesThatWrap)
{
    const struct {
        float r, g, b, a;
        uint32_t word;
    } CASES[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u},
        {0.0f, 0.0f, 1.0f, 0.5f, 0x7F0000FFu},
        {2.0f, -1.0f / 255.0f, 1.0f / 255.0f, 1.0f, 0xFFFEFF01u},  // 510 -> 0xFE, -1 -> 0xFF
    };
    for (const auto& c : CASES) {
        ArrayContainer a(0, 1);
        a.c.set_color4(0, c.r, c.g, c.b, c.a);
        EXPECT_EQ(a.word(0, 12), c.word);
    }
    ArrayContainer three(0, 1);
    three.c.set_color3(0, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(three.word(0, 12), 0xFFFF7F00u);
}

} // namespace
