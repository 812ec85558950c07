// Reading and validating the main description.
#include "game/main_description.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/load_report.h"
#include "platform/win32/win_files.h"

// These starting values are repeated in main_description_reset; a change to one place needs the
// same change in the other.
int g_enemy_type_count = 0;
char* g_enemy_file_prefix = nullptr;
int g_boss_count = 0;
char* g_boss_file_prefix = nullptr;
int g_bonus_file_count = 1;
int g_background_set_count = 0;
char* g_background_prefix = nullptr;
int g_border_count = 1;
char* g_brick_picture_prefix_2d = nullptr;
int g_brick_theme_count_2d = 0;
char* g_brick_picture_prefix_3d = nullptr;
int g_brick_theme_count_3d = 0;
char* g_level_folders[LEVEL_FOLDER_COUNT] = {};

const char* const MAIN_DESCRIPTION_PATH = "data/scripts/SCRIPTPRINCIPAL.TXT";

namespace {

// Read and not used.
int s_unused_brick_max_2d = 50;
// Both exist only to give the NBREMAX rows of the schema somewhere to write.
int s_unused_brick_max_3d = 50;

// Numbers every text the schema can read. FOLDER_FIRST is 5, and with 6 folders TEXT_SLOTS is 11.
// A new prefix has to go before FOLDER_FIRST, because global_text treats every slot from there on
// as a folder.
enum TextSlot {
    ENEMY_PREFIX,
    BOSS_PREFIX,
    BACKGROUND_PREFIX,
    BRICK_PREFIX_2D,
    BRICK_PREFIX_3D,
    FOLDER_FIRST,
    TEXT_SLOTS = FOLDER_FIRST + LEVEL_FOLDER_COUNT,
};

// Texts of the current read, before they replace the globals.
char* s_read_texts[TEXT_SLOTS] = {};

// Maps a slot to the global that owns its text, returning the address so that callers can both
// free and replace the pointer.
char** global_text(int slot)
{
    switch (slot) {
    case ENEMY_PREFIX: return &g_enemy_file_prefix;
    case BOSS_PREFIX: return &g_boss_file_prefix;
    case BACKGROUND_PREFIX: return &g_background_prefix;
    case BRICK_PREFIX_2D: return &g_brick_picture_prefix_2d;
    case BRICK_PREFIX_3D: return &g_brick_picture_prefix_3d;
    // Slot 7 gives g_level_folders[2]. The slot must be below TEXT_SLOTS, as no bound is checked
    // here.
    default: return &g_level_folders[slot - FOLDER_FIRST];
    }
}

constexpr SchemaEntry block(const char* keyword) { return {SchemaKind::Block, keyword, nullptr, nullptr, nullptr, nullptr, 0}; }
constexpr SchemaEntry block_end(const char* keyword)
{
    return {SchemaKind::BlockEnd, keyword, nullptr, nullptr, nullptr, nullptr, 0};
}
// An integer row points straight at its global, so counts have no scratch stage as the texts do
// and need main_description_validate after a read.
constexpr SchemaEntry int_field(const char* keyword, int* to)
{
    return {SchemaKind::Int, keyword, nullptr, to, nullptr, nullptr, 0};
}
// A text row points at the scratch table, which leaves the current global text in place until the
// read is over.
constexpr SchemaEntry text_field(const char* keyword, int slot)
{
    return {SchemaKind::String, keyword, &s_read_texts[slot], nullptr, nullptr, nullptr, 0};
}

// NBRE, FICHIER and other keywords occur in several blocks with different targets; in this table
// only the surrounding block rows tell them apart. The End row closes the list, which carries no
// length.
const SchemaEntry MAIN_SCHEMA[] = {
    block("BUIBUI"),
    int_field("NBRE", &g_enemy_type_count),
    text_field("FICHIER", ENEMY_PREFIX),
    block_end("BUIBUI"),
    block("BOSS"),
    int_field("NBRE", &g_boss_count),
    text_field("FICHIER", BOSS_PREFIX),
    block_end("BOSS"),
    block("BONUS"),
    int_field("NB_LEVEL", &g_bonus_file_count),
    block_end("BONUS"),
    block("FONDS"),
    int_field("NBRE", &g_background_set_count),
    text_field("FICHIER", BACKGROUND_PREFIX),
    block_end("FONDS"),
    block("BORDURES"),
    int_field("NBRE", &g_border_count),
    block_end("BORDURES"),
    block("BRIQUES"),
    text_field("FICHIERIMAGES", BRICK_PREFIX_2D),
    int_field("NBRETHEMES", &g_brick_theme_count_2d),
    int_field("NBREMAX", &s_unused_brick_max_2d),
    block_end("BRIQUES"),
    block("BRIQUES3D"),
    text_field("FICHIERIMAGES", BRICK_PREFIX_3D),
    int_field("NBRETHEMES", &g_brick_theme_count_3d),
    int_field("NBREMAX", &s_unused_brick_max_3d),
    block_end("BRIQUES3D"),
    block("DOSSIERS"),
    text_field("DOSSIER1", FOLDER_FIRST + 0),
    text_field("DOSSIER2", FOLDER_FIRST + 1),
    text_field("DOSSIER3", FOLDER_FIRST + 2),
    text_field("DOSSIER4", FOLDER_FIRST + 3),
    text_field("DOSSIER5", FOLDER_FIRST + 4),
    text_field("DOSSIER6", FOLDER_FIRST + 5),
    block_end("DOSSIERS"),
    {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

} // namespace

const SchemaEntry* main_description_schema()
{
    return MAIN_SCHEMA;
}

void main_description_adopt_texts()
{
    for (int slot = 0; slot < TEXT_SLOTS; ++slot) {
        // A null slot means the read set no text there, so the global keeps its previous one.
        if (!s_read_texts[slot])
            continue;
        char** global = global_text(slot);
        // Freeing null does nothing, so the first read needs no special case. The texts must come
        // from the malloc family, and pointers to the old text kept elsewhere are invalid from
        // here on.
        std::free(*global);
        *global = s_read_texts[slot];
        // The global is now the only owner. A pointer left here would be freed a second time by
        // the next adopt or by the reset.
        s_read_texts[slot] = nullptr;
    }
}

void main_description_validate()
{
    // A negative count becomes 0 and 45 becomes 32, so loops and range tests on the count stay
    // within the limit.
    g_enemy_type_count = std::clamp(g_enemy_type_count, 0, ENEMY_TYPE_LIMIT);
    g_background_set_count = std::max(g_background_set_count, 2);
    g_border_count = std::max(g_border_count, 1);
    g_bonus_file_count = std::max(g_bonus_file_count, 1);
    g_brick_theme_count_2d = std::clamp(g_brick_theme_count_2d, 0, BRICK_THEME_LIMIT);
    g_brick_theme_count_3d = std::clamp(g_brick_theme_count_3d, 0, BRICK_THEME_LIMIT);
}

// The order matters: the read fills the scratch texts and the counts, adopting makes the texts
// current, and only then are the counts limited and the texts checked.
void main_description_read()
{
    script_file_read(MAIN_SCHEMA, MAIN_DESCRIPTION_PATH);
    main_description_adopt_texts();
    main_description_validate();
    std::string lacking;
    const struct {
        const char* text;
        const char* what;
    } needed[] = {{g_brick_picture_prefix_3d, " the 3D brick pictures"}, {g_brick_picture_prefix_2d, " the brick pictures"},
                  {g_background_prefix, " the backgrounds"}, {g_level_folders[0], " the level folder"}};
    // Null and empty texts both count as lacking. Of the folders only the first is required.
    for (const auto& n : needed)
        if (!n.text || !*n.text) lacking += n.what;
    // A file that does not exist is not reported here; the message is for one that is there but
    // leaves needed names out.
    if (!lacking.empty() && win_path_exists(MAIN_DESCRIPTION_PATH))
        load_report(MAIN_DESCRIPTION_PATH, "names none of:" + lacking);
}

// Frees the scratch texts as well as the globals, so a text that was read but never adopted does
// not leak. Every pointer is set to null, which makes a second call harmless.
void main_description_reset()
{
    for (int slot = 0; slot < TEXT_SLOTS; ++slot) {
        std::free(s_read_texts[slot]);
        s_read_texts[slot] = nullptr;
        char** global = global_text(slot);
        std::free(*global);
        *global = nullptr;
    }
    g_enemy_type_count = 0;
    g_boss_count = 0;
    g_bonus_file_count = 1;
    // This is the state before any read, so it may lie below the minimum of 2 that validation
    // sets.
    g_background_set_count = 0;
    g_border_count = 1;
    g_brick_theme_count_2d = 0;
    g_brick_theme_count_3d = 0;
    s_unused_brick_max_2d = 50;
    s_unused_brick_max_3d = 50;
}
