#include "game/settings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/helpers.h"
#include "game/atomic_file.h"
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

int switch_or_on(int value) { return value == 0 || value == 1 ? value : 1; }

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
    for (int& value : values)
        if (!reader.next(&value)) break;

    g_setting_resolution = values[0] >= 0 && values[0] <= 3 ? values[0] : 1;
    g_setting_sound_system = switch_or_on(values[1]);
    g_setting_sound = switch_or_on(values[2]);
    g_setting_music = switch_or_on(values[3]);
    g_setting_volume = values[4] >= 0 && values[4] <= 10 ? values[4] : 10;
    g_setting_language = language_available(values[5]) ? values[5] : 0;
    g_setting_3d_off = values[6] == 0 ? 1 : 0;
    g_setting_collision = values[7] != 0 ? 1 : 0;
    g_setting_glow = switch_or_on(values[8]);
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
