/*
 * Sends a finished game's score to the configured server as one scrambled text record. Settings
 * come from an ini file in the saves folder, with environment variables taking precedence, and are
 * kept in g_score_settings, so score_settings_load has to run before score_submit. A submission
 * checks the settings, connects, builds the record with this machine's id, scrambles it, sends it
 * and closes the connection without reading a reply.
 */
#include "app/score_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "app/score_connection.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_ini.h"

ScoreServerSettings g_score_settings;

namespace {

constexpr size_t KEY_LENGTH = 7;
constexpr uint32_t DRIVE_MASK = 0x4; // one drive, "C:"
constexpr mode_t OWNER_ONLY_MODE = 0600;

std::string profile_value(const std::string& file, const char* key, const std::string& fallback)
{
    char value[512];
    // The fallback is returned when the key is absent, so the caller's current value survives.
    // Values are cut at 511 bytes.
    GetPrivateProfileStringA("Server", key, fallback.c_str(), value, sizeof value, file.c_str());
    return value;
}

void override_from_environment(std::string& value, const char* variable)
{
    // A variable that is set but empty also replaces the value.
    if (const char* text = std::getenv(variable))
        value = text;
}

std::string with_separator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder;
    return folder + "\\";
}

// The per-install id: made once from std::random_device and kept in the
// saves folder (owner-only, written whole by the atomic writer).
uint32_t install_id(const std::string& saves_dir)
{
    const std::string path = with_separator(saves_dir) + "install_id";
    if (!saves_dir.empty()) {
        if (FILE* file = win_fopen(path.c_str(), "rb")) {
            unsigned long stored = 0;
            const bool read = std::fscanf(file, "%lu", &stored) == 1;
            std::fclose(file);
            if (read)
                return static_cast<uint32_t>(stored);
        }
    }
    // Reached as well when the file exists but does not start with a number; it is then replaced.
    const uint32_t id = std::random_device{}();
    if (saves_dir.empty())
        return id;
    // Unsaved, it is made again next run: the server then sees a new install.
    const std::string text = std::to_string(id) + "\n";
    std::string landing;
    atomic_file_put(win_resolve_path(path.c_str()), text.data(), text.size(), AtomicPut::Replace, &landing,
                    OWNER_ONLY_MODE);
    return id;
}

bool configured(const ScoreServerSettings& settings)
{
    // The length check also keeps an empty key away from score_scramble, which divides by the
    // key's size. Login, game id and fallback may be empty.
    return !settings.host.empty() && !settings.password.empty() && settings.key.size() == KEY_LENGTH;
}

} // namespace

void score_settings_load(const char* saves_dir)
{
    ScoreServerSettings settings;
    settings.saves_dir = saves_dir ? saves_dir : "";
    const std::string file = with_separator(settings.saves_dir) + "scoreserver.ini";
    settings.host = profile_value(file, "Host", settings.host);
    settings.fallback = profile_value(file, "Fallback", settings.fallback);
    settings.login = profile_value(file, "Login", settings.login);
    settings.password = profile_value(file, "Password", settings.password);
    settings.game_id = profile_value(file, "Game", settings.game_id);
    settings.key = profile_value(file, "Key", settings.key);
    override_from_environment(settings.host, "GAME_SCORE_HOST");
    override_from_environment(settings.fallback, "GAME_SCORE_FALLBACK");
    override_from_environment(settings.login, "GAME_SCORE_LOGIN");
    override_from_environment(settings.password, "GAME_SCORE_PASSWORD");
    override_from_environment(settings.game_id, "GAME_SCORE_GAME");
    override_from_environment(settings.key, "GAME_SCORE_KEY");
    // Assigned whole at the end, so values of an earlier load do not linger; the port and timeouts
    // keep the struct's defaults.
    g_score_settings = settings;
}

std::string score_record_text(const ScoreServerSettings& settings, int machine_id, const char* player_name,
                              const char* category, int score)
{
    const std::string tab = "\t";
    // Eight fields parted by tabs, with the machine id first and the score last.
    return std::to_string(machine_id) + tab + "SQEV" + tab + settings.login + tab + settings.password + tab +
           player_name + tab + settings.game_id + tab + category + tab + std::to_string(score);
}

std::vector<uint8_t> score_scramble(const uint8_t* bytes, size_t n, const std::string& key)
{
    // Room for the n scrambled bytes, four bytes of checksum and a closing zero.
    std::vector<uint8_t> out(n + 5, 0);
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // The key repeats along the text and the sum wraps at 256: key byte 100 and text byte 200
        // give 44. The checksum adds up these scrambled bytes, not the plain ones.
        out[i] = static_cast<uint8_t>(static_cast<uint8_t>(key[i % key.size()]) + bytes[i]);
        sum += out[i];
    }
    // Lowest byte first: a sum of 300 is stored as 44, 1, 0, 0.
    for (int b = 0; b < 4; ++b)
        out[n + b] = static_cast<uint8_t>(sum >> (8 * b));
    return out;
}

int score_machine_id_from(uint32_t serial, uint32_t drives, const char* name)
{
    // Unsigned arithmetic: the same bits as a wrapping 32-bit int, without
    // the overflow a long name would cause.
    uint32_t h = 0;
    for (const char* c = name; *c; ++c) {
        // The signed cast gives bytes above 127 the same negative value on every platform. Halving
        // drops the remainder, so "0" and "1" both count as 0.
        const int step = (static_cast<signed char>(*c) - 48) / 2;
        h = (h + static_cast<uint32_t>(step)) * 64u;
    }
    // Bits 0 to 19 hold the serial, 20 to 23 the drives and 24 to 30 the name, so the id is never
    // negative. Name "A" gives step 8 and h 0x200, hence 2; with drives 4 and serial 0x12345 the
    // id is 0x02412345. Each character shifts h by six bits, so only the last two reach the bits
    // used.
    const uint32_t id = ((drives & 0xF) << 20) | (((h & 0x7F00) >> 8) << 24) | (serial & 0xFFFFF);
    return static_cast<int>(id);
}

int score_machine_id(const std::string& saves_dir)
{
    char name[256] = {};
    // The zeroed last byte keeps a cut-off name terminated; a failed call counts as an empty name.
    if (gethostname(name, sizeof name - 1) != 0)
        name[0] = 0;
    return score_machine_id_from(install_id(saves_dir), DRIVE_MASK, name);
}

int score_submit_with(const ScoreServerSettings& settings, const char* player_name, const char* category,
                      int score, int kind)
{
    if (kind != 0 || !configured(settings))
        return 0;
    NetConnection connection;
    if (!net_connect_server(connection, settings.host.c_str(), settings.fallback.c_str(), settings.port,
                            settings.connect_timeout_ms, settings.send_timeout_ms))
        return 0;
    // The id is fetched only after connecting, so an install id file is not created while no
    // server answers.
    const std::string text =
        score_record_text(settings, score_machine_id(settings.saves_dir), player_name, category, score);
    const std::vector<uint8_t> wire =
        score_scramble(reinterpret_cast<const uint8_t*>(text.data()), text.size(), settings.key);
    // Text and checksum go out; the closing zero of the buffer does not.
    const bool sent = net_send_exact(connection, wire.data(), text.size() + 4);
    net_close(connection);
    return sent ? 1 : 0;
}

int score_submit(const char* player_name, const char* category, int score, int kind)
{
    return score_submit_with(g_score_settings, player_name, category, score, kind);
}
