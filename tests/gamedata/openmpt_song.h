// A song as libopenmpt, a reader independent of ours, sees it: a layout
// fault of our module writer that our own reader forgives shows up here.
#pragma once

#include <string>

struct OpenmptSong {
    bool opened = false;
    std::string type;  // "mod" or "xm"
    int channels = 0;
    int orders = 0;
    int patterns = 0;
    double seconds = 0;  // to the end of the order list, played once
};

OpenmptSong openmpt_song_read(const std::string& path);
