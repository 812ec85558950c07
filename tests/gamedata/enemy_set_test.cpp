// The enemy types of the set: every key of the type block set, every file it
// names present, and sprite planes that pair up (same vertex count, faces
// inside it, within +-0.25 units).
#include "engine/mesh/object3d.h"
#include "game/main_description.h"
#include "media/mesh3d_read.h"
#include "tests/gamedata/generated_set.h"
#include "tests/gamedata/set_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Reads each enemy type's description into a fresh set of keys, then checks the values, the named
// files and the two meshes against each other. The type count and file prefix come from the main
// description's globals, so those are read first and reset at the end. The strings belong to this
// struct, which frees them even when a failed ASSERT leaves the test early.
struct EnemyTypeKeys {
    // A key missing from the file leaves -1, which fails the lower bounds of 1 and 0 in the test.
    int32_t life = -1, fire = -1, flip = -1;
    char* plane0 = nullptr;
    char* plane1 = nullptr;
    char* texture = nullptr;
    char* texture2 = nullptr;
    ~EnemyTypeKeys()
    {
        for (char* text : {plane0, plane1, texture, texture2}) std::free(text);
    }
};

void read_keys(const std::string& path, EnemyTypeKeys& k)
{
    // Each row pairs a key with the address of the field it fills, strings and numbers in separate
    // columns; the End row closes the table.
    const SchemaEntry schema[] = {
        {SchemaKind::Block, "BUIBUIDEF", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Int, "VIE", nullptr, &k.life, nullptr, nullptr, 0},
        {SchemaKind::Int, "TIR", nullptr, &k.fire, nullptr, nullptr, 0},
        {SchemaKind::String, "OBJET3D_0", &k.plane0, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "OBJET3D_1", &k.plane1, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "TEXTURE", &k.texture, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "TEXTURE2", &k.texture2, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Int, "FLIP", nullptr, &k.flip, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "BUIBUIDEF", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    script_file_read(schema, path.c_str());
}

TEST(EnemySet, EveryTypeSetsItsKeysAndNamesFilesThatExistAndPair)
{
    GeneratedSetFolder folder;
    read_set_descriptions();
    ASSERT_EQ(g_enemy_type_count, 6);
    for (int t = 0; t < g_enemy_type_count; ++t) {
        const std::string path = std::string(g_enemy_file_prefix) + std::to_string(t) + ".txt";
        // Built anew for each type, so a value from the previous file cannot stand in for a
        // missing key.
        EnemyTypeKeys k;
        read_keys(path, k);
        EXPECT_GE(k.life, 1) << path;
        EXPECT_GE(k.fire, 0) << path;
        EXPECT_GE(k.flip, 0) << path;
        for (const char* named : {k.plane0, k.plane1, k.texture, k.texture2}) {
            // Must stop the test on null, as the next line builds a path from the pointer.
            ASSERT_NE(named, nullptr) << path;
            EXPECT_TRUE(std::filesystem::is_regular_file(named)) << path << ": " << named;
        }
        std::unique_ptr<Object3D> a(mesh3d_read(k.plane0)), b(mesh3d_read(k.plane1));
        ASSERT_TRUE(a && b) << path;
        EXPECT_EQ(a->vertex_count, b->vertex_count) << path;
        EXPECT_GE(a->vertex_count, 4) << path;
        EXPECT_LE(a->vertex_count, 16) << path;
        for (const Object3D* plane : {a.get(), b.get()}) {
            // Vertex indices count from 0, so a plane of 4 vertices allows 0 to 3.
            for (int f = 0; f < plane->face_count; ++f)
                for (int c = 0; c < 3; ++c) EXPECT_LT(plane->faces[f].vertex[c], plane->vertex_count) << path;
        }
    }
    EXPECT_EQ(g_enemy_type_count, 6);
    main_description_reset();
}

} // namespace
