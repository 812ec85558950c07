// The three bosses: every integer key written (a missing one would keep the
// previous boss's value), values the game can use, and every file named
// present.
#include "game/main_description.h"
#include "tests/gamedata/generated_set.h"
#include "tests/gamedata/set_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// Stands for "not written"; a file that really held -999 would be reported as lacking the key.
constexpr int32_t UNSET = -999;
const char* const INT_KEYS[] = {"RAYONBOSS", "RAYONSAT1", "RAYONSAT2", "SCALE", "NBRESATS", "NRJBOSS", "NRJSAT1",
                                "NRJSAT2", "GENTYPEBUIBUI", "XGENBUIBUI", "YGENBUIBUI", "FREQUENCEGEN", "TIR",
                                "ANGLEROTATION", "FREQUENCEBONUS", "FREQUENCEMALUS", "FREQUENCETHUNDER",
                                "FREQUENCEGIGABLITZ"};
const char* const STRING_KEYS[] = {"BOSS_CORPS_0", "BOSS_CORPS_1", "BOSS_SAT1_0", "BOSS_SAT1_1", "BOSS_SAT2_0",
                                   "BOSS_SAT2_1", "TEXTUREBOSS",  "TEXTURESAT1", "TEXTURESAT2"};

// Holds one boss's values and owns its strings, which the destructor frees, so an object of this
// type must not be copied: both copies would free the same strings. The maps also serve as storage
// for the reader, which writes through pointers to their values.
struct BossKeys {
    std::map<std::string, int32_t> ints;
    std::map<std::string, char*> texts;
    ~BossKeys()
    {
        for (auto& [key, text] : texts) std::free(text);
    }
};

// Builds a schema with one entry per key, between the opening and closing of BOSSDEF, and has the
// script reader fill k through it. Taking the address of a map value is sound because a std::map
// does not move its elements when more are inserted; a vector of values could.
void read_boss(const std::string& path, BossKeys& k)
{
    std::vector<SchemaEntry> schema{{SchemaKind::Block, "BOSSDEF", nullptr, nullptr, nullptr, nullptr, 0}};
    for (const char* key : INT_KEYS) {
        k.ints[key] = UNSET;
        schema.push_back({SchemaKind::Int, key, nullptr, &k.ints[key], nullptr, nullptr, 0});
    }
    for (const char* key : STRING_KEYS) {
        // Null until the reader sets it, which marks a missing key and is harmless to free.
        k.texts[key] = nullptr;
        schema.push_back({SchemaKind::String, key, &k.texts[key], nullptr, nullptr, nullptr, 0});
    }
    schema.push_back({SchemaKind::BlockEnd, "BOSSDEF", nullptr, nullptr, nullptr, nullptr, 0});
    schema.push_back({SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0});
    // The array is taken only once the schema is complete, as push_back may move it.
    script_file_read(schema.data(), path.c_str());
}

TEST(BossSet, EveryBossWritesEveryKeyWithUsableValuesAndPresentFiles)
{
    GeneratedSetFolder folder;
    // Must come before the loop: the boss count, the file prefix and the number of enemy types
    // used below are globals of the descriptions.
    read_set_descriptions();
    ASSERT_EQ(g_boss_count, 3);
    for (int b = 1; b <= g_boss_count; ++b) {
        const std::string path = std::string(g_boss_file_prefix) + std::to_string(b) + ".txt";
        BossKeys k;
        read_boss(path, k);
        for (const auto& [key, value] : k.ints) EXPECT_NE(value, UNSET) << path << " lacks " << key;
        for (const auto& [key, text] : k.texts) {
            // Ends the test on a null, which could not be turned into a path on the next line.
            ASSERT_NE(text, nullptr) << path << " lacks " << key;
            EXPECT_TRUE(std::filesystem::is_regular_file(text)) << path << ": " << text;
        }
        EXPECT_GE(k.ints["NRJBOSS"], 1) << path;
        EXPECT_GE(k.ints["GENTYPEBUIBUI"], 0) << path;
        // The value picks an enemy type counted from 0, so it has to stay below the count.
        EXPECT_LT(k.ints["GENTYPEBUIBUI"], g_enemy_type_count) << path;
        EXPECT_LE(k.ints["FREQUENCEGIGABLITZ"], 2) << path << ": the warning glow lasts only 60 frames";
        const int satellites = k.ints["NBRESATS"];
        EXPECT_TRUE(satellites >= 0 && satellites <= 2) << path;
        for (int s = 1; s <= 2; ++s) {
            const std::string n = std::to_string(s);
            // Compares two truths, so it works both ways: with one satellite, NRJSAT1 must be
            // above 0 and NRJSAT2 must not be. The radius follows the same rule.
            EXPECT_EQ(k.ints["NRJSAT" + n] > 0, s <= satellites) << path << " satellite " << s;
            EXPECT_EQ(k.ints["RAYONSAT" + n] > 0, s <= satellites) << path << " satellite " << s;
        }
    }
    main_description_reset();
}

} // namespace
