// The online score record: one scrambled text line sent over TCP to the score
// server when a game ends in a high-score table. Nothing is read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where and how records are sent. Host, password and key are installation
// settings with no default; without them nothing is sent.
struct ScoreServerSettings {
    std::string host;
    std::string fallback;   // numeric address tried when the host fails
    std::string login = "qevtcp";
    std::string password;
    std::string game_id = "pxnm_orvinax";
    std::string key;        // the 7-character scramble key shared with the server
    std::string saves_dir;  // holds the per-install id
    int port = 4242;
    int connect_timeout_ms = 3000;
    int send_timeout_ms = 3000;
};

extern ScoreServerSettings g_score_settings;

// Reads "scoreserver.ini" (section [Server]) of the saves folder into
// g_score_settings; GAME_SCORE_HOST, _FALLBACK, _LOGIN, _PASSWORD, _GAME and
// _KEY override the file.
void score_settings_load(const char* saves_dir);

// Sends one record with g_score_settings: 1 when every byte went out, else 0.
// Only kind 0 (the "SQEV" record) exists; any other kind sends nothing.
int score_submit(const char* player_name, const char* category, int score, int kind);

// The same with explicit settings (what the background sender uses).
int score_submit_with(const ScoreServerSettings& settings, const char* player_name, const char* category,
                      int score, int kind);

// The record text, fields separated by tabs, no line end.
std::string score_record_text(const ScoreServerSettings& settings, int machine_id, const char* player_name,
                              const char* category, int score);

// The wire form: n bytes offset by the key, their 32-bit little-endian sum and
// a zero byte (n + 5 bytes; the zero is not sent). This is the format the
// server reads: it hides nothing from anyone who looks.
std::vector<uint8_t> score_scramble(const uint8_t* bytes, size_t n, const std::string& key);

// The machine identifier: bits 0..19 from the serial, 20..23 from the drive
// mask, 24..30 from a hash of the computer name, bit 31 clear.
int score_machine_id_from(uint32_t serial, uint32_t drives, const char* name);

// score_machine_id_from with a random per-install id kept in the saves folder
// ("install_id") as the serial, one drive ("C:") and the host name.
int score_machine_id(const std::string& saves_dir);

// Queues a record for the background sender and returns at once.
void score_submit_background(const char* player_name, const char* category, int score, int kind);

// Stops the sender, waiting at most `timeout_ms` for a send in progress.
void score_sender_stop(int timeout_ms);
