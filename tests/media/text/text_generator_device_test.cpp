// A string of 3D text made into containers on a device of the Direct3D 9
// stand-in, with the built-in text scripts compiled into effects.
#include "tests/engine/renderer/device_fixture.h"

#include <filesystem>

#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "media/text/text_generator.h"

namespace {

using TextGeneratorDevice = DeviceFixture;

TEST_F(TextGeneratorDevice, StringContainersWithTheirScripts)
{
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "DejaVu Sans is not installed";
    make_device(640, 480);
    TextGenerator gen;
    gen.init();
    gen.set_renderer(r.get());
    // The end-of-game message look: textured sides and back, a plain front.
    gen.configure(0, 0, 990);
    for (int layer = 1; layer < 5; ++layer) gen.configure(layer, 2, 991);
    gen.set_param(9, 1);
    gen.set_param(7, 120);
    ASSERT_EQ(gen.load_font(font), 0);
    gen.build_string("GAME OVER");
    ASSERT_NE(gen.plain_container, nullptr);
    ASSERT_NE(gen.textured_container, nullptr);
    ASSERT_NE(gen.shadow_container, nullptr);
    EXPECT_EQ(gen.plain_container->flags & 0xFF, CONTAINER_VERTEX_UV | CONTAINER_FACE_UV | CONTAINER_POSITION |
                                                     CONTAINER_COLOR3);
    EXPECT_NE(gen.textured_container->effect, nullptr);
    EXPECT_NE(gen.shadow_container->effect, nullptr);
    EXPECT_NE(gen.textured_container->flags & CONTAINER_HAS_EFFECT, 0);

    // All faces plain: no textured container; lit strings carry normals.
    gen.clear();
    gen.set_param(5, 1);
    gen.build_string("OK");
    ASSERT_NE(gen.plain_container, nullptr);
    EXPECT_EQ(gen.textured_container, nullptr);
    EXPECT_NE(gen.plain_container->flags & CONTAINER_NORMALS, 0);
    gen.clear();
    EXPECT_EQ(gen.plain_container, nullptr);
    EXPECT_EQ(gen.string_mesh, nullptr);
}

}  // namespace
