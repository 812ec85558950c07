// The language tables of the set, read by the front end's own loaders: both
// languages complete, every text drawable by the font that draws it, the help
// markup in range, and no UTF-8 left in the Latin-1 files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/capsules.h"
#include "game/game_state.h"
#include "game/text_tables.h"
#include "media/png_read.h"
#include "media/text/bitmap_font.h"
#include "tests/gamedata/generated_set.h"
#include "tools/writers/font_strip_writer.h"

namespace {

constexpr int LANGUAGES = 2;

std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool used(const char* text) { return std::strcmp(text, "-") != 0; }

// A font built from the set's strip, as the game builds it (without textures).
struct SetFont {
    BitmapFont font;
    SetFont(const char* picture, const char* list)
    {
        Image image;
        png_read((generated_set() / "data/gfx/fontes" / picture).c_str(), image, AlphaMode::Opaque);
        font.build_pages(image, list, 0);
        image_free(image);
    }
    // Empty when every byte is drawn (a space always is), else the first missing one.
    std::string missing(const std::string& text) const
    {
        for (char c : text)
            if (c != ' ' && font.glyph_index(static_cast<unsigned char>(c)) < 0) return std::string(1, c);
        return "";
    }
};

TEST(TextSet, BothLanguagesHaveTheSameCompleteTable)
{
    GeneratedSetFolder folder;
    int counts[LANGUAGES] = {};
    for (int language = 0; language < LANGUAGES; ++language) {
        texts_load(("data/Textes" + std::to_string(language) + ".txt").c_str());
        counts[language] = g_text_count;
        ASSERT_GE(g_text_count, 100) << language;
        EXPECT_STREQ(ui_text(g_text_count - 1), "END") << language;
        for (int i = 0; i < g_text_count - 1; ++i) EXPECT_NE(ui_text(i)[0], 0) << "language " << language << " text " << i;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 21, 22, 23, 27, 28, 44, 58, 62, 71, 97}) EXPECT_TRUE(used(ui_text(i))) << i;
        EXPECT_NE(std::strcmp(ui_text(97), "END"), 0) << "the credits start at 97";
        texts_free();
    }
    EXPECT_EQ(counts[0], counts[1]);

    languages_load("data/scripts/languages.txt");
    EXPECT_EQ(g_language_count, LANGUAGES);
    EXPECT_FALSE(std::filesystem::exists(generated_set() / "data/Textes2.txt"));
}

TEST(TextSet, HelpPagesEndAndKeepTheirMarkupInRange)
{
    GeneratedSetFolder folder;
    for (int language = 0; language < LANGUAGES; ++language) {
        const std::string path = "data/Aide" + std::to_string(language) + ".txt";
        EXPECT_NE(file_bytes(generated_set() / path).find("\r\nEND\r\n"), std::string::npos) << path;
        help_texts_load(path.c_str());
        ASSERT_GT(g_help_text_count, 20);
        EXPECT_LE(g_help_text_count, HELP_TEXT_CAPACITY);
        bool title = false, bonus = false, malus = false, gems = false;
        for (int i = 0; i < g_help_text_count; ++i) {
            const std::string line = g_help_texts[i];
            if (line.empty()) continue;
            title = title || line.rfind("\xB2\xB2", 0) == 0;
            gems = gems || line[0] == '|';
            for (size_t at = 1; at < line.size(); ++at)
                EXPECT_TRUE(line[at] != '&' && line[at] != '#' && line[at] != '|') << path << ": markup inside " << line;
            if (line[0] != '&' && line[0] != '#') continue;
            ASSERT_GE(line.size(), 3u) << line;
            const int code = std::stoi(line.substr(1, 2));
            EXPECT_LT(code, line[0] == '&' ? 18 : 7) << line;  // play draws malus pictures 1..7
            (line[0] == '&' ? bonus : malus) = true;
        }
        EXPECT_TRUE(title && bonus && malus && gems) << path;
        help_texts_free();
    }
}

// Which font draws which text; an index drawn by two fonts is in both rows.
TEST(TextSet, EveryTextHasItsGlyphsInTheFontThatDrawsIt)
{
    GeneratedSetFolder folder;
    const SetFont menu("fontemenu0.png", FONT_LIST_MENU), main("FONTE.PNG", FONT_LIST_MAIN),
        game("fonte_jeu.png", FONT_LIST_GAME), big("bigfonte.png", FONT_LIST_BIG);
    const std::vector<int> main_texts = {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 56, 57, 59, 62, 78, 79, 80, 81};
    const std::vector<int> game_texts = {39, 40, 42, 43, 45};
    const std::vector<int> big_texts = {27, 48};
    const std::vector<int> outline_texts = {28, 44};
    auto among = [](const std::vector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); };
    const std::string qev = (generated_set() / "data/gfx/fontes/qev.fnt").string();
    for (int language = 0; language < LANGUAGES; ++language) {
        texts_load(("data/Textes" + std::to_string(language) + ".txt").c_str());
        for (int i = 0; i < g_text_count - 1; ++i) {
            std::string text = ui_text(i);
            if (!used(text.c_str())) continue;
            if (i >= 97 && static_cast<unsigned char>(text[0]) == 0xB2) text.erase(0, 1);
            const std::string where = "language " + std::to_string(language) + " text " + std::to_string(i);
            bool drawn_elsewhere = false;
            const std::pair<const std::vector<int>*, const SetFont*> bitmap_fonts[] = {
                {&main_texts, &main}, {&game_texts, &game}, {&big_texts, &big}};
            for (const auto& [texts, font] : bitmap_fonts) {
                if (!among(*texts, i)) continue;
                EXPECT_EQ(font->missing(text), "") << where;
                drawn_elsewhere = true;
            }
            if (among(outline_texts, i)) {
                for (char c : text) EXPECT_TRUE(font_has_character(qev, static_cast<unsigned char>(c))) << where;
                drawn_elsewhere = true;
            }
            if (i == 58) {
                EXPECT_TRUE(text.size() >= 1 && text.size() <= 8) << where;
                EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos) << where;
                drawn_elsewhere = true;
            }
            if (!drawn_elsewhere) {
                EXPECT_EQ(menu.missing(text), "") << where;
            }
        }
        texts_free();
        help_texts_load(("data/Aide" + std::to_string(language) + ".txt").c_str());
        for (int i = 0; i < g_help_text_count; ++i) {
            std::string line = g_help_texts[i];
            while (!line.empty() && static_cast<unsigned char>(line[0]) == 0xB2) line.erase(0, 1);
            EXPECT_EQ(main.missing(line), "") << "help " << language << " line " << i;
        }
        help_texts_free();
    }
    languages_load("data/scripts/languages.txt");
    for (int i = 0; i < g_language_count; ++i) EXPECT_EQ(menu.missing(g_languages[i]), "") << g_languages[i];
}

// What catching the five gems one after the other gives in play.
struct GemRewards {
    int gem_points = 0;   // for one gem
    int five_points = 0;  // for all five, past their own points
    int lives = 0;
};

GemRewards gem_rewards_in_play()
{
    game_state_reset_all();
    g_paddle.x = 0.5f;
    g_paddle.y = 3.9f;
    GemRewards rewards;
    for (int gem = 0; gem < GEM_COUNT; ++gem) {
        capsule_add(CAPSULE_GEM_FIRST + gem, g_paddle.x, g_paddle.y, 0.0f);
        capsules_update(1.0f);
        if (gem == 0) rewards.gem_points = g_pending_points;
    }
    rewards.five_points = g_pending_points - GEM_COUNT * rewards.gem_points;
    rewards.lives = g_lives;
    game_state_reset_all();
    return rewards;
}

// `number` with `separator` between its groups of three digits.
std::string grouped(int number, const char* separator)
{
    std::string digits = std::to_string(number);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), separator);
    return digits;
}

// The help of each language, its lines joined by spaces, says what the gems
// give in play (the points of one, the points of all five, one more life and
// the four levels they skip, until a lost life takes them away) and how long
// the level code stays: until a life is lost.
TEST(TextSet, HelpSaysWhatTheGemsGiveAndHowLongTheLevelCodeStays)
{
    GeneratedSetFolder folder;
    const GemRewards rewards = gem_rewards_in_play();
    ASSERT_EQ(rewards.lives, 1) << "the help says one more life";
    const struct {
        const char* thousands;  // between groups of digits
        std::vector<std::string> says;
    } languages[] = {
        {",",
         {"a lost life takes them away", "one more life", "skip the next four levels",
          "then small at the top right until you lose a life"}},
        {" ",
         {"une vie perdue les reprend", "une vie de plus", "font sauter les quatre niveaux suivants",
          "puis en petit en haut \xE0 droite jusqu'\xE0 ce que vous perdiez une vie"}},
    };
    for (int language = 0; language < LANGUAGES; ++language) {
        help_texts_load(("data/Aide" + std::to_string(language) + ".txt").c_str());
        std::string help;
        for (int i = 0; i < g_help_text_count; ++i) help += std::string(g_help_texts[i]) + " ";
        help_texts_free();
        std::vector<std::string> says = languages[language].says;
        says.push_back(std::to_string(rewards.gem_points) + " points");
        says.push_back(grouped(rewards.five_points, languages[language].thousands) + " points");
        for (const std::string& words : says)
            EXPECT_NE(help.find(words), std::string::npos) << "help " << language << " lacks: " << words;
    }
}

// Every help line fits the screen's width where the help screen draws it:
// titles centred, sub-titles from 10 and the text from 30 (of 1,024).
TEST(TextSet, EveryHelpLineFitsTheScreenWidth)
{
    GeneratedSetFolder folder;
    const SetFont main("FONTE.PNG", FONT_LIST_MAIN);
    for (int language = 0; language < LANGUAGES; ++language) {
        help_texts_load(("data/Aide" + std::to_string(language) + ".txt").c_str());
        for (int i = 0; i < g_help_text_count; ++i) {
            const std::string line = g_help_texts[i];
            const size_t marks = line.find_first_not_of('\xB2');
            if (marks == std::string::npos || line[0] == '&' || line[0] == '#' || line[0] == '|') continue;
            const int left = marks >= 2 ? 0 : marks == 1 ? 10 : 30;
            EXPECT_LE(left + main.font.text_width(line.c_str() + marks), 1024) << "help " << language << ": " << line;
        }
        help_texts_free();
    }
}

// A source copied without conversion would leave its multi-byte sequences.
TEST(TextSet, NoUtf8SequenceInTheLatin1Tables)
{
    for (const char* name : {"data/Textes0.txt", "data/Textes1.txt", "data/Aide0.txt", "data/Aide1.txt"}) {
        const std::string bytes = file_bytes(generated_set() / name);
        ASSERT_FALSE(bytes.empty()) << name;
        for (size_t i = 0; i + 1 < bytes.size(); ++i) {
            const unsigned char lead = bytes[i], next = bytes[i + 1];
            EXPECT_FALSE(lead >= 0xC2 && lead <= 0xF4 && (next & 0xC0) == 0x80) << name << " at byte " << i;
        }
    }
}

}  // namespace
