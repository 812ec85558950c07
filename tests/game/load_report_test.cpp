// What the game says of damaged meshes and scripts: once per file, with what
// it does instead.
#include "game/game_mesh.h"
#include "game/load_report.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/mesh/object3d.h"
#include "script/script_errors.h"
#include "tests/game/creature_model_files.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

TEST(GameLoadReport, AMeshFileIsSaidOnlyWhenItGivesNoMesh)
{
    ScratchFolder folder;
    folder.write("plane.3d", creature_plane_of({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}));
    const std::string plane = folder.path() + "/plane.3d", missing = folder.path() + "/none.3d";
    testing::internal::CaptureStderr();
    Object3D* mesh = game_mesh_load(plane.c_str(), "not drawn");
    EXPECT_EQ(game_mesh_load(missing.c_str(), "not drawn"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), missing + ": missing: not drawn\n");
    EXPECT_NE(mesh, nullptr);
    delete mesh;
}

// A script without reports that binds is not said; its reports, and that no
// LOOP function bound, are.
TEST(GameLoadReport, AScriptIsSaidWithItsReportsAndAMissingLoop)
{
    testing::internal::CaptureStderr();
    script_reports_begin();
    script_reports_end("/no/such/quiet.txt", true);
    script_reports_begin();
    script_reports_end("/no/such/unbound.txt", false);
    script_reports_begin();
    script_set_line(3);
    script_report_error("unknown word", "x = y");
    script_reports_end("/no/such/faulty.txt", true);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("quiet.txt"), std::string::npos) << said;
    EXPECT_NE(said.find("/no/such/unbound.txt: no LOOP function\n"), std::string::npos) << said;
    EXPECT_NE(said.find("/no/such/faulty.txt: In line 3, \"x = y\" -> unknown word"), std::string::npos) << said;
    EXPECT_EQ(said.find("faulty.txt: no LOOP"), std::string::npos) << said;
}

}  // namespace
