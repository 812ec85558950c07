#include "game/settings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/helpers.h"
#include "platform/win32/atomic_file.h"
#include "game/front_end_values.h"
#include "game/game_paths.h"
#include "game/player_file.h"
#include "platform/win32/win_files.h"
#include "sound/sound_output.h"

int g_setting_resolution = 1;
int g_setting_sound = 1;
int g_setting_music = 1;
int g_setting_volume = 10;
int g_setting_language = 0;
int g_setting_glow = 1;
int g_setting_online_scores = 2;
int g_setting_vsync = 1;

namespace {

constexpr int SETTING_COUNT = 9;
constexpr int LANGUAGE_SETTING = 5;
constexpr size_t WORD_LIMIT = 511;
constexpr size_t FILE_LIMIT = 65536;

// Reads "word integer" pairs the way a formatted read would; stops at the
// first pair that is missing, has an over-long word or no number.
class PairReader {
public:
    explicit PairReader(const std::string& text) : text_(text) {}

    // Whether only blanks are left.
    bool at_end()
    {
        skip_blanks();
        return at_ == text_.size();
    }

    bool next(int* value)
    {
        skip_blanks();
        size_t start = at_;
        while (at_ < text_.size() && !is_blank(text_[at_])) at_++;
        if (at_ == start || at_ - start > WORD_LIMIT) return false;
        skip_blanks();
        size_t digits_at = at_;
        bool negative = false;
        if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) negative = text_[at_++] == '-';
        long long number = 0;
        size_t first_digit = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            if (number < INT_MAX) number = number * 10 + (text_[at_] - '0');
            at_++;
        }
        if (at_ == first_digit) {
            at_ = digits_at;
            return false;
        }
        if (number > INT_MAX) number = INT_MAX;
        *value = int(negative ? -number : number);
        return true;
    }

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
    void skip_blanks()
    {
        while (at_ < text_.size() && is_blank(text_[at_])) at_++;
    }

    const std::string& text_;
    size_t at_ = 0;
};

// The values each setting can hold, in the file's order. The 3D display and
// the collision option take any number (non-zero is on).
struct SettingRange {
    const char* key;
    int low, high;
};
constexpr SettingRange SETTING_RANGES[SETTING_COUNT] = {
    {"RESOLUTION", 0, 3},
    {"CARTESON", 0, 1},
    {"SOUND", 0, 1},
    {"MUSIC", 0, 1},
    {"VOLUME", 0, 10},
    {"LANGUE", 0, INT_MAX},
    {"AFFICHAGE3D", INT_MIN, INT_MAX},
    {"COLLISION", INT_MIN, INT_MAX},
    {"ZAVRO_MANIAC", 0, 1},
};

// Brings each of the `read` values read from the file into its range, at the
// nearest value it can hold (a language without its text file: the first
// one); what changed is said in one line naming the file.
void take_nearest_valid(int* values, int read)
{
    std::string changes;
    for (int i = 0; i < read; i++) {
        const SettingRange& range = SETTING_RANGES[i];
        int taken = values[i] < range.low ? range.low : values[i] > range.high ? range.high : values[i];
        std::string why;
        if (i == LANGUAGE_SETTING && taken != 0 && !language_available(taken)) {
            why = " (no data/Textes" + std::to_string(taken) + ".txt)";
            taken = 0;
        }
        if (taken == values[i]) continue;
        changes += std::string(changes.empty() ? "" : ", ") + range.key + " " + std::to_string(values[i]) + why +
                   " becomes " + std::to_string(taken);
        values[i] = taken;
    }
    if (!changes.empty())
        std::fprintf(stderr, "%s holds settings out of range: %s\n", win_resolve_path(g_config_path.c_str()).c_str(),
                     changes.c_str());
}

// A run where no sound device opened plays silent (the setting reads off),
// but the file keeps the player's choice: the device was only tried because
// the setting was on.
int sound_system_to_save()
{
    return g_setting_sound_system == 0 && g_sound_status == -1 ? 1 : g_setting_sound_system;
}

}  // namespace

void settings_set_defaults()
{
    g_setting_resolution = 1;
    g_setting_sound_system = 1;
    g_setting_sound = 1;
    g_setting_music = 1;
    g_setting_volume = 10;
    g_setting_language = 0;
    g_setting_3d_off = 0;
    g_setting_collision = 0;
    g_setting_glow = 1;
}

int language_available(int language)
{
    if (language < 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "data/Textes%d.txt", language);
    return file_exists(path);
}

std::string config_fault(const std::string& text)
{
    for (unsigned char c : text)
        if ((c < ' ' || c > '~') && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            return "a byte that is not text";
    PairReader reader(text);
    int value = 0;
    for (int pair = 0; pair < SETTING_COUNT; pair++)
        if (!reader.next(&value))
            return reader.at_end() ? std::string() : "setting " + std::to_string(pair + 1) + " is not a word and a number";
    return std::string();
}

void config_read()
{
    std::string text;
    if (!g_config_path.empty())
        player_file_load(g_config_path.c_str(), FILE_LIMIT, &text, "the settings take their defaults");
    if (const std::string why = config_fault(text); !why.empty())
        player_file_set_aside(g_config_path.c_str(), why, "the settings it lacks take their defaults");
    PairReader reader(text);
    int values[SETTING_COUNT] = {1, 1, 1, 1, 10, 0, 1, 0, 1};
    int read = 0;
    while (read < SETTING_COUNT && reader.next(&values[read])) read++;
    take_nearest_valid(values, read);

    g_setting_resolution = values[0];
    g_setting_sound_system = values[1];
    g_setting_sound = values[2];
    g_setting_music = values[3];
    g_setting_volume = values[4];
    g_setting_language = values[5];
    g_setting_3d_off = values[6] == 0 ? 1 : 0;
    g_setting_collision = values[7] != 0 ? 1 : 0;
    g_setting_glow = values[8];
}

std::string config_text()
{
    char text[512];
    const int length = std::snprintf(
        text, sizeof text,
        "RESOLUTION %d\r\nCARTESON %d\r\nSOUND %d\r\nMUSIC %d\r\nVOLUME %d\r\nLANGUE %d\r\n"
        "AFFICHAGE3D %d\r\nCOLLISION %d\r\nZAVRO_MANIAC %d\r\n",
        g_setting_resolution, sound_system_to_save(), g_setting_sound, g_setting_music, g_setting_volume,
        g_setting_language, g_setting_3d_off ? 0 : 1, g_setting_collision ? 1 : 0, g_setting_glow);
    return std::string(text, size_t(length));
}

bool config_may_save()
{
    return player_file_may_save(g_config_path);
}

int config_write()
{
    if (!config_may_save()) return -1;
    const std::string text = config_text();
    return atomic_file_write(g_config_path.c_str(), text.data(), text.size());
}
