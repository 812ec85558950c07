// The game run in its level editor for a session of the player's input: the
// program's own entry (program_main with --editor) on a thread of its own, on
// the offscreen GL device (unless SDL_VIDEODRIVER names another) and the
// generated data set, with a scratch folder
// for its game folder and user data folder. Between two frames the screen
// loop's hook feeds the input as SDL events, one step at a time, the clock
// moving 1/60 s a frame; the caller waits until its input has been played.
#pragma once

#include <cstddef>
#include <cstdint>

struct EditorSessionCounts {
    long long inputs = 0;
    long long actions = 0;
    long long frames = 0;   // frames of the screen loop while input was played
    long long openings = 0; // times the editor was opened
};

// Starts the program, once, in display mode 0..3 (640 x 480 to 1280 x 1024)
// and returns when its editor shows; ends the process when the program
// cannot get there. At exit the program is ended as a player ends it and
// the scratch folder removed.
void editor_session_start(int display_mode);
// Plays the actions the bytes make, once started. `fresh`: the editor is first opened anew
// on personal folders seeded again, with no key or button down and the
// game's random numbers seeded; else the input goes on where the last left
// off. At most `frame_limit` frames (0 for no limit).
void editor_session_play(const uint8_t* data, size_t size, bool fresh, long long frame_limit);
// Read between two plays.
EditorSessionCounts editor_session_counts();
