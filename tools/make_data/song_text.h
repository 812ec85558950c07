// The text form of the game's songs: instruments as synthesis recipes,
// patterns as per-channel note lists, and an order list. A line per item;
// a line starting with '#' is a comment. The format line comes first, once:
//   format xm|mod|mod8          (XM with 8 channels; MOD "M.K." 4; MOD "8CHN" 8)
//   speed 6                     (ticks per row)   tempo 125 (beats per minute)
//   instrument N WAVE LENGTH VOLUME [env=T:V,T:V,...] [sustain=K] [fadeout=F]
//       WAVE sine|square|saw|triangle|organ (one looped cycle of LENGTH samples)
//            or kick|snare|hat|noise (one shot of LENGTH samples)
//   pattern ID
//   ch C INSTRUMENT VOLUME : CELL CELL ...   (cells repeat to fill 64 rows)
//       CELL: a note ("C-4", "F#3"), "." for nothing, "=" to stop the note
//   order ID ID ...
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct SongInstrument {
    std::string wave;
    int length = 0;
    int volume = 64;
    std::vector<std::pair<int, int>> envelope;  // (tick, level 0..64)
    int sustain = -1;
    int fadeout = 0;
};

struct SongChannelLine {
    int channel = 0;
    int instrument = 0;
    int volume = 64;
    std::vector<int> cells;  // per row: semitone from C-0 (>= 0), -1 nothing, -2 stop
};

constexpr int SONG_ROWS = 64;
constexpr int SONG_CELL_EMPTY = -1;
constexpr int SONG_CELL_STOP = -2;

struct Song {
    std::string format;
    int channels = 0;
    int speed = 6;
    int tempo = 125;
    std::map<int, SongInstrument> instruments;              // numbered 1..31
    std::vector<std::vector<SongChannelLine>> patterns;    // in the order of their first mention
    std::map<std::string, int> pattern_ids;
    std::vector<int> order;                                 // pattern indexes
};

// Parses a song text; false with "line N: why" on the first fault. Every
// count stays within the module formats' bounds (31 instruments, 128 orders,
// 64 patterns, the format's channels, notes C-0..B-7).
bool song_parse(std::string_view text, Song& song, std::string& error);
