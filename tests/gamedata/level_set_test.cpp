// Every level of the set: the file the game reads, the lint, the plan of
// rising difficulty and the campaign's files.
#include "game/level_file.h"
#include "game/level_progression.h"
#include "game/text_tables.h"
#include "tests/gamedata/generated_set.h"
#include "tests/gamedata/level_lint.h"
#include "tests/gamedata/set_readers.h"
#include "tools/make_data/make_data.h"
#include "tools/writers/level_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// A file that cannot be opened gives an empty vector, which the callers notice through the size or
// the missing text.
std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> level_names()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 30; ++n) names.push_back("niveau" + std::to_string(n) + ".niv");
    for (int k = 0; k < 3; ++k) names.push_back("bonus" + std::to_string(k) + ".niv");
    return names;
}

// The folder member is built before SetUp runs, so the relative "data/..." paths already resolve
// when the descriptions are read. The lint relies on those descriptions for its enemy and boss
// limits.
class LevelSet : public ::testing::Test {
protected:
    void SetUp() override { read_set_descriptions(); }
    void TearDown() override { main_description_reset(); }
    GeneratedSetFolder folder;
};

TEST_F(LevelSet, EveryLevelIsWholeLintsCleanAndReadsBackWithTheSameBricks)
{
    // Other tests here build on these two counts: the arrays and loops over six enemy types, and
    // the fault cases that use type 6 and boss 4 as the first values out of range.
    EXPECT_EQ(g_enemy_type_count, 6);
    EXPECT_EQ(g_boss_count, 3);
    for (const std::string& name : level_names()) {
        const std::string path = "data/niveaux/" + name;
        const std::vector<uint8_t> bytes = file_bytes(path);
        ASSERT_EQ(bytes.size(), LEVEL_FILE_SIZE) << name;
        LevelLintStats stats;
        // Searching backwards from position 0 can only match at the start, so this is true for
        // names that begin with "bonus".
        const std::vector<std::string> faults = level_lint(bytes, name.rfind("bonus", 0) == 0, stats);
        EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults.front());

        // The game's reader rebuilds every footprint; each cell it fills holds
        // a brick the file's top-left cells placed, so the counts agree.
        static LevelBlock read;
        ASSERT_TRUE(level_file_read(path.c_str(), read)) << name;
        int cells = 0;
        for (const BrickCell& c : read.cells) cells += c.id != BRICK_CELL_EMPTY;
        EXPECT_EQ(cells, stats.breakable_cells + stats.unbreakable_cells) << name;
        // The spawn table starts at byte 38400 of the file, and the reader has to hand it over
        // byte for byte.
        EXPECT_EQ(std::memcmp(&read.spawns, bytes.data() + 38400, sizeof read.spawns), 0) << name;
        EXPECT_EQ(read.boss, static_cast<uint32_t>(stats.boss)) << name;
    }
}

// Works from the lint's stats alone. The returned faults are dropped, because the test above
// already reports them for the same files.
TEST_F(LevelSet, DifficultyRisesAndEveryEnemyTypeAndBossIsUsed)
{
    int types_seen[6] = {};
    long previous_hits = 0;
    for (int n = 1; n <= 30; ++n) {
        LevelLintStats stats;
        level_lint(file_bytes("data/niveaux/niveau" + std::to_string(n) + ".niv"), false, stats);
        // Levels 10, 20 and 30 hold bosses 1, 2 and 3; in the others the boss must be 0.
        EXPECT_EQ(stats.boss, n % 10 == 0 ? n / 10 : 0) << n;
        if (stats.boss > 0) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(g_boss_file_prefix) + std::to_string(stats.boss) + ".txt"))
                << n;
        }
        if (n <= 4) {
            EXPECT_GE(stats.breakable_cells, 150) << n;
            EXPECT_LE(stats.breakable_cells, 400) << n;
            EXPECT_EQ(stats.hit_sum, stats.breakable_bricks) << n;  // one hit each
        }
        for (int t = 0; t < 6; ++t) types_seen[t] += stats.spawns_by_type[t];
        // Only the last level before each boss, and level 4, are compared, each with the one
        // before it in this list. The levels between them may dip without failing.
        if (n == 4 || n == 9 || n == 19 || n == 29) {
            EXPECT_GT(stats.hit_sum, previous_hits) << "the hit sum rises by stage, level " << n;
            previous_hits = stats.hit_sum;
        }
    }
    for (int t = 0; t < 6; ++t) EXPECT_GT(types_seen[t], 0) << "enemy type " << t;
}

// The help page of each language and the page shown at exit name the levels
// (as the game numbers them, bonus levels counted) whose files hold a
// guardian, and no others.
TEST_F(LevelSet, TheHelpNamesTheLevelsWhereTheGuardiansWait)
{
    g_level_dir = std::string("data/") + g_level_folders[0] + "/";
    std::vector<int> guardians;
    // The counter runs over bonus levels too, which come back as negative file numbers and are
    // skipped, so a guardian is listed under its number in play and not that of its file. The loop
    // has no bound of its own: it ends at the first file number for which no level is found.
    for (int counter = 1;; ++counter) {
        const int n = level_counter_to_file(counter);
        if (n < 0) continue;
        std::string name;
        if (!level_file_find(n, name)) break;
        static LevelBlock level;
        ASSERT_TRUE(level_file_read((g_level_dir + name).c_str(), level)) << name;
        if (level.boss != 0) guardians.push_back(counter);
    }
    ASSERT_FALSE(guardians.empty());
    // Joins the numbers as a sentence would: 10, 21 and 32 become "10, 21 and 32", the last joined
    // by the given word. A single guardian gives just its number.
    auto listed = [&](const char* and_word) {
        std::string text = std::to_string(guardians.front());
        for (size_t i = 1; i < guardians.size(); ++i)
            text += (i + 1 == guardians.size() ? std::string(" ") + and_word + " " : ", ") + std::to_string(guardians[i]);
        return text;
    };
    // The index is the language number of the help file: 0 for English, 1 for French.
    const std::string phrases[] = {"levels " + listed("and"), "niveaux " + listed("et")};
    for (int language = 0; language < 2; ++language) {
        help_texts_load(("data/Aide" + std::to_string(language) + ".txt").c_str());
        bool named = false;
        // The phrase must stand whole within one help text; a list split over two would not be
        // found.
        for (int i = 0; i < g_help_text_count; ++i) named = named || std::strstr(g_help_texts[i], phrases[language].c_str());
        help_texts_free();
        EXPECT_TRUE(named) << "help " << language << " lacks \"" << phrases[language] << "\"";
    }
    // The page lies outside data/, which is all the scratch folder links to, so it is read from
    // the set itself. It has to contain both languages' phrases.
    const std::vector<uint8_t> page = file_bytes((generated_set() / "html/index.html").string());
    const std::string html(page.begin(), page.end());
    for (const std::string& phrase : phrases) EXPECT_NE(html.find(phrase), std::string::npos) << phrase;
}

TEST_F(LevelSet, LintFlagsEachKindOfFault)
{
    // One level with a single defect: make fills an empty writer, and fault is a piece of the
    // message expected. Only the first fault is compared, so a case must not trip an earlier check
    // of the lint; "bonus boss" uses boss 1, for instance, which is within range.
    struct Case {
        const char* what;
        bool bonus;
        void (*make)(LevelWriter&);
        const char* fault;
    };
    const Case cases[] = {
        {"hits 5", false, [](LevelWriter& w) { w.brick(0, 50, 0, 5); }, "hits 5"},
        {"wide brick at the edge", false, [](LevelWriter& w) { w.brick(39, 50, 7, 1); }, "leaves the grid"},
        {"overlap", false, [](LevelWriter& w) { w.brick(0, 50, 7, 1); w.brick(2, 50, 0, 1); }, "overlap"},
        {"spawn in a brick", false, [](LevelWriter& w) { w.brick(20, 60, 0, 1); w.spawn(0.51f, 2.01f, 1, 0, 0); }, "in a brick"},
        {"spawn low", false, [](LevelWriter& w) { w.spawn(0.5f, 3.9f, 1, 0, 0); }, "below row 100"},
        {"still spawn", false, [](LevelWriter& w) { w.spawn(0.5f, 1, 0, 0, 0); }, "without a direction"},
        {"spawn type", false, [](LevelWriter& w) { w.spawn(0.5f, 1, 1, 0, 6); }, "of type 6"},
        {"spawn outside", false, [](LevelWriter& w) { w.spawn(1.5f, 1, 1, 0, 0); }, "outside"},
        {"boss 4", false, [](LevelWriter& w) { w.boss(4); }, "boss 4"},
        {"bonus boss", true, [](LevelWriter& w) { w.boss(1); }, "bonus level with a boss"},
        {"bonus spawn", true, [](LevelWriter& w) { w.spawn(0.5f, 1, 1, 0, 0); }, "bonus level with spawns"},
        {"bonus hard", true, [](LevelWriter& w) { w.brick(0, 50, 0, 20000); }, "bonus brick"},
        {"walled in", false,
         [](LevelWriter& w) {
             // Twenty bricks, two columns apart, close row 40 from side to side. The flood comes
             // from the bottom and cannot pass, so the brick at row 20 stays unreached. A type
             // wider than two columns would report an overlap first.
             for (int c = 0; c < 40; c += 2) w.brick(c, 40, 5, 20000);
             w.brick(3, 20, 0, 1);
         },
         "walled in"},
    };
    for (const Case& c : cases) {
        LevelWriter writer;
        c.make(writer);
        LevelLintStats stats;
        const std::vector<std::string> faults = level_lint(writer.bytes(), c.bonus, stats);
        ASSERT_FALSE(faults.empty()) << c.what;
        EXPECT_NE(faults.front().find(c.fault), std::string::npos) << c.what << ": " << faults.front();
    }
    // The counterpart to the cases, set at the limits that must still pass: 4 hits is the highest
    // breakable value and 5 the last of the six enemy types. The spawn falls in row 30, clear of
    // the brick at row 50.
    LevelWriter sound;
    sound.brick(0, 50, 7, 4);
    sound.spawn(0.5f, 1, 0, 1, 5);
    LevelLintStats stats;
    EXPECT_TRUE(level_lint(sound.bytes(), false, stats).empty());
}

} // namespace
