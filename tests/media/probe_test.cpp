#include "tools/media_probe/probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/writers/model_writer.h"
#include "tools/writers/png_writer.h"

namespace {

std::string probe(const std::string& path, int expected)
{
    std::string out;
    EXPECT_EQ(probe_describe(path.c_str(), out), expected) << out;
    return out;
}

TEST(MediaProbe, DescribesPicturesModelsAndMeshes)
{
    const std::string dir = testing::TempDir();
    const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(png_write_file((dir + "probe.png").c_str(), 2, 1, rgba, PngWriteOptions{}), 0);
    EXPECT_EQ(probe(dir + "probe.png", 0), "picture 2x1 has_alpha=1 is_grey=0\n");

    ModelChunkWriter w;
    ModelNodeHeader h;
    h.name = "paddle";
    w.mesh(0, 4, h, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{{0, 1, 2}, 0, 0}});
    w.texture(1, "wood.png");
    w.end();
    ASSERT_EQ(model_write_file((dir + "probe.qev").c_str(), model_file(w.bytes, w.bytes.size())), 0);
    EXPECT_EQ(probe(dir + "probe.qev", 0),
              "scene nodes=1 materials=0 textures=1 info=0,0,0\n"
              "node id=4 name=\"paddle\" flags=0x0 vertices=3 faces=1 frames=0 keys=0\n"
              "texture 0 \"wood.png\"\n");

    ASSERT_EQ(model_write_file((dir + "probe.3d").c_str(), mesh3d_file({{0, 0, 0, 0, 0}}, {})), 0);
    EXPECT_EQ(probe(dir + "probe.3d", 0), "mesh vertices=1 faces=0\n");

    ASSERT_EQ(model_write_file((dir + "probe_bad.png").c_str(), {1, 2, 3}), 0);
    EXPECT_EQ(probe(dir + "probe_bad.png", -1), "no picture\n");
    probe(dir + "probe_missing.qev", -1);
}

}  // namespace
