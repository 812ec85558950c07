// The player's settings and their file config.txt: nine lines "KEY value",
// read back by position (the key words are not compared).
#pragma once

#include <string>

#include "game/front_end_values.h"  // g_setting_3d_off, g_setting_collision
#include "sound/game_sounds.h"  // g_setting_sound_system, the "CARTESON" setting

extern int g_setting_resolution;    // display mode 0..3 (640x480 .. 1280x1024)
extern int g_setting_sound;         // effects play
extern int g_setting_music;         // music plays
extern int g_setting_volume;        // music volume 0..10
extern int g_setting_language;      // N of data/Textes<N>.txt and data/Aide<N>.txt
extern int g_setting_glow;          // glowing menu backdrop
extern int g_setting_online_scores; // 0 automatic, 1 ask, 2 never (not saved)
extern int g_setting_vsync;         // presentation waits for the retrace (not saved)

// The values of a first run.
void settings_set_defaults();

// 1 when data/Textes<N>.txt exists (relative to the current directory).
int language_available(int language);

// Reads g_config_path. Pairs the file lacks or cannot hold (a word over 511
// characters ends the reading) take their defaults; values out of range take
// the nearest one in range (a language without its text file the first one),
// said in one line on stderr.
// A damaged file (config_fault) is also said on stderr and moved aside as
// "config.txt.damaged" (".damaged2"... when that name is taken), so that the
// saves at exit start a good one.
void config_read();

// What is wrong with a settings text, or empty when nothing is: a byte other
// than printable ASCII and blanks, or text left that the reading of its
// first nine pairs stopped at.
std::string config_fault(const std::string& text);

// The file's text for the settings as they stand. A sound system that is off
// only because no sound device opened this run is written on: the player's
// choice stays for the runs that have sound.
std::string config_text();

// Whether this run saves the settings: there is a saves folder that can be
// written, and the file at g_config_path is not one that the read had to
// leave as it was (not a file, unreadable, or damaged and impossible to move
// aside). The read said so on stderr.
bool config_may_save();

// Writes config_text() to g_config_path, replacing it whole; 0, or -1 also
// when this run saves no settings (config_may_save).
int config_write();
