// The boss: its file, angles, animation functions, and freeing and loading
// again (the leak checker watches the test binary).
#include "engine/mesh/object3d.h"
#include "game/boss.h"
#include "game/boss_host.h"
#include "game/enemy_host.h"
#include "game/enemy_types.h"
#include "game/main_description.h"
#include "tests/game/creature_model_files.h"
#include "tests/game/game_device_fixture.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/writers/model_writer.h"
#include "tools/writers/png_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The second vertex lies at x = 2, which is the value the scale checks read back from the loaded
// model.
const std::vector<ModelVertex> WIDE_TRIANGLE = {{0, 0, 0, 0, 0}, {2, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
const char* const LOOP = "void LOOP()\r\n{\r\n}\r\n";

// Builds the text of a boss file: the keys in a BOSSDEF block and the script in a PROG block. The
// keys must end with their own line breaks. The script defaults to an empty LOOP, since a file
// without one is refused.
std::string boss_file(const std::string& keys, const std::string& prog = LOOP)
{
    return "BOSSDEF\r\n{\r\n" + keys + "}\r\nPROG\r\n{\r\n" + prog + "}\r\n";
}

class BossLoad : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        GameDeviceFixture::SetUp();
        // The tests name their files without a path, so the scratch folder has to be entered
        // before anything is written or loaded.
        folder.enter();
        folder.write("walk.bin", creature_model_of(5, WIDE_TRIANGLE));
        folder.write("plane.3d", creature_plane_of(WIDE_TRIANGLE));
    }
    void TearDown() override
    {
        // The boss is freed while the device of the base fixture still exists, because boss_free
        // deletes textures from the renderer. The enemy type globals are reset as well, since the
        // first test changes them.
        boss_free();
        g_enemy_type_count = 0;
        g_enemy_bound[2] = false;
        GameDeviceFixture::TearDown();
    }
    ScratchFolder folder;
};

TEST_F(BossLoad, ValuesScaleSatellitesAndStartState)
{
    // The file gives energy to both satellites but sets their number to 1, so the 500 of the
    // second must come out as 0.
    folder.write("b1.txt", boss_file("NRJBOSS=30\r\nNBRESATS=1\r\nNRJSAT1=4\r\nNRJSAT2=500\r\nFREQUENCEGEN=9\r\n"
                                     "GENTYPEBUIBUI=2\r\nBOSS_MECHA_WALK=\"walk.bin\"\r\n"));
    // The spawn type 2 counts as usable only because three types exist and number 2 is bound; the
    // spawn chance then keeps its 9.
    g_enemy_type_count = 3;
    g_enemy_bound[2] = true;
    ASSERT_TRUE(boss_load("b1.txt"));
    EXPECT_EQ(g_boss.NRJ, 30);
    EXPECT_EQ(g_boss_energy_start, 30);
    EXPECT_EQ(g_boss.NRJSAT1, 4);
    EXPECT_EQ(g_boss.NRJSAT2, 0);
    EXPECT_EQ(g_boss.spawn_chance, 9);
    EXPECT_EQ(g_boss.x, 0.5f);
    EXPECT_EQ(g_boss.y, 0.5f);
    EXPECT_EQ(g_boss.zoom, 1.0f);
    EXPECT_EQ(g_boss.anim, -1);
    EXPECT_EQ(g_boss.Tir, 0);  // it has animation models
    EXPECT_EQ(g_boss_anim_frames[0], 5);
    ASSERT_NE(g_boss_anim_models[0][0], nullptr);
    EXPECT_FLOAT_EQ(g_boss_anim_models[0][0]->vertices[1].position.x, 2.0f);  // no SCALE: 1.0

    // SCALE is in thousandths: the vertex at 2 comes out at 2 x 500 / 1000 = 1. This load comes on
    // top of a loaded boss without a boss_free between them, so boss_load has to release the old
    // models itself.
    folder.write("b2.txt", boss_file("SCALE=500\r\nGENTYPEBUIBUI=40\r\nBOSS_MECHA_WALK=\"walk.bin\"\r\n"));
    ASSERT_TRUE(boss_load("b2.txt"));
    EXPECT_FLOAT_EQ(g_boss_anim_models[0][0]->vertices[1].position.x, 1.0f);
    EXPECT_EQ(g_boss.NRJ, 0);           // not kept from the last file
    EXPECT_EQ(g_boss.spawn_chance, 0);  // type 40 cannot be used

    // This boss has shapes but no animation model, so it starts with Tir at 1 and in frame -2, the
    // state that morphs between the g_boss_corps shapes.
    folder.write("b3.txt", boss_file("NRJBOSS=3\r\nBOSS_CORPS_0=\"plane.3d\"\r\nBOSS_CORPS_1=\"plane.3d\"\r\n"));
    ASSERT_TRUE(boss_load("b3.txt"));
    EXPECT_EQ(g_boss.Tir, 1);
    EXPECT_EQ(g_boss.anim_frame, -2);
    EXPECT_NE(g_boss_corps[1], nullptr);
}

// Only the animation whose model gives no frame is said.
TEST_F(BossLoad, AnAnimationWithoutFramesIsSaid)
{
    folder.write("b.txt", boss_file("BOSS_MECHA_WALK=\"walk.bin\"\r\nBOSS_MECHA_FIRE=\"none.bin\"\r\n"));
    // Capturing starts just before the load. The whole output is compared, so a message about
    // walk.bin or about an animation the file does not name would fail too, while the load itself
    // still succeeds.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(boss_load("b.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              folder.path() + "/none.bin: missing: that animation of the boss is not drawn\n");
    EXPECT_EQ(g_boss_file, "b.txt");
}

TEST_F(BossLoad, MissingFileOrLoopIsRefusedAndLeavesNoBoss)
{
    // A good boss is loaded first, so that values surviving a refused load would be noticed: NRJ
    // has to go from 3 back to 0.
    folder.write("b1.txt", boss_file("NRJBOSS=3\r\n"));
    ASSERT_TRUE(boss_load("b1.txt"));
    EXPECT_FALSE(boss_load("none.txt"));
    EXPECT_EQ(g_boss_file, "");
    EXPECT_EQ(g_boss.NRJ, 0);
    // This file can be read and its script has a function, but none called LOOP, so the load is
    // refused and the program's loop stays null.
    folder.write("b.txt", boss_file("NRJBOSS=3\r\n", "void OTHER()\r\n{\r\n}\r\n"));
    EXPECT_FALSE(boss_load("b.txt"));
    EXPECT_EQ(g_boss.NRJ, 0);
    EXPECT_EQ(g_boss_program.loop, nullptr);
}

TEST_F(BossLoad, AnimationFunctionsIgnoreMissingAnimations)
{
    folder.write("b.txt", boss_file("BOSS_MECHA_WALK=\"walk.bin\"\r\n"));
    ASSERT_TRUE(boss_load("b.txt"));
    ScriptVariable args[12] = {};
    args[0].int_value = 0;
    DOANIM(args);
    EXPECT_EQ(g_boss.anim, 0);
    EXPECT_EQ(g_boss.anim_frame_count, 5);
    EXPECT_EQ(ENDANIM(nullptr), 0);
    // The model has 5 frames, numbered 0 to 4, so ENDANIM turns to 1 at 4, the last of them.
    g_boss.anim_frame = 4;
    EXPECT_EQ(ENDANIM(nullptr), 1);
    EXPECT_EQ(ANIM(nullptr), 0);
    for (int n : {7, 1, -1}) {  // 7 out of range, 1 (FIRE) has no frames
        args[0].int_value = n;
        DOANIM(args);
        EXPECT_EQ(g_boss.anim, 0) << n;
        // The frame is checked besides the animation because an ignored request must not restart
        // the one that is running.
        EXPECT_EQ(g_boss.anim_frame, 4) << n;
    }
}

TEST_F(BossLoad, FreeAndReloadDeleteOnlyTheNamedPictures)
{
    const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    const std::vector<uint8_t> png = png_write_memory(4, 4, pixels.data(), PngWriteOptions{});
    folder.write("body.png", std::string(png.begin(), png.end()));
    folder.write("b.txt", boss_file("NRJBOSS=3\r\nTEXTUREBOSS=\"body.png\"\r\nBOSS_CORPS_0=\"plane.3d\"\r\n"
                                    "BOSS_SAT1_0=\"plane.3d\"\r\n"));
    // One grey picture of 4 by 4 pixels takes 4 x 4 x 4 = 64 bytes, the same as 16 x 4.
    const std::vector<uint8_t> grey(16 * 4, 9);
    // The second round shows that boss_free leaves a state from which the same file loads again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(boss_load("b.txt")) << round;
        EXPECT_TRUE(g_renderer.texture_exists(BOSS_BODY_TEXTURE));
        EXPECT_NE(g_boss_corps[0], nullptr);
        EXPECT_NE(g_boss_sat_planes[0][0], nullptr);
        // The file names no picture for satellite 1, so this texture does not belong to the boss,
        // and boss_free must leave it in place although its number is one the boss can use.
        g_renderer.create_texture(BOSS_SAT1_TEXTURE, 4, 4, grey.data(), 4, 4, 0);  // another owner's
        boss_free();
        EXPECT_FALSE(g_renderer.texture_exists(BOSS_BODY_TEXTURE));
        EXPECT_TRUE(g_renderer.texture_exists(BOSS_SAT1_TEXTURE));
        EXPECT_EQ(g_boss_corps[0], nullptr);
        EXPECT_EQ(g_boss_program.loop, nullptr);
        EXPECT_EQ(g_boss.NRJ, 0);
    }
    // The texture survived boss_free on purpose, so it is deleted here.
    g_renderer.delete_texture(BOSS_SAT1_TEXTURE);
}

TEST(BossAngles, LookAtRulesAndOrientations)
{
    g_boss = Boss{};
    g_boss.x = 0.5f, g_boss.y = 0.5f, g_boss.rz = 270.0f;
    ScriptVariable args[12] = {};
    args[0].float_value = 0.5f, args[1].float_value = 0.9f;
    EXPECT_EQ(LOOKAT(args), -45);

    g_boss.x = 0.7f, g_boss.rz = 0.0f;  // aims at (0, 0.5): side angle 90
    // The result is half of the turn: from 0 towards 90 gives 45.
    EXPECT_EQ(LOOKATRANDOM(nullptr), 45);

    // h = (90 + a) % 360, with a taken from the side rule.
    g_boss.x = 0.5f, g_boss.y = 0.5f, g_boss.rz = 0.0f;
    args[0].float_value = 0.4f, args[1].float_value = 0.4f;  // dy < 0: a = atan(1) + pi = 225
    // The heading is (90 + 225) % 360 = 315. The expected value goes through turn_step as well, so
    // this line checks the choice of the heading and not the size of the step.
    EXPECT_EQ(LOOKAT90(args), turn_step(0.0f, static_cast<float>((90 + 225) % 360)));
    args[0].float_value = 0.6f, args[1].float_value = 0.5f;  // dy 0, dx > 0: a = -90, h = 0
    g_boss.rz = 10.0f;
    // Half of the way from 10 to 0, with the sign giving the direction of the turn.
    EXPECT_EQ(LOOKAT90(args), -5);

    g_boss.xdest = 0.5f, g_boss.ydest = 0.4f, g_boss.rz = 0.0f;  // straight up: heading 180
    EXPECT_EQ(ORIENTATION(nullptr), 180);
    EXPECT_EQ(ORIENTATIONDEST(nullptr), 180);  // |0 - 180| is 180: the 360 - a branch
    // The difference is now |100 - 180| = 80, below 180, and the heading comes back as it is. In
    // the last case it is |0 - 225| = 225, which gives 360 - 225 = 135.
    g_boss.rz = 100.0f;
    EXPECT_EQ(ORIENTATIONDEST(nullptr), 180);
    g_boss.xdest = 0.4f, g_boss.ydest = 0.4f, g_boss.rz = 0.0f;  // heading 225
    EXPECT_EQ(ORIENTATIONDEST(nullptr), 135);
}

}  // namespace
