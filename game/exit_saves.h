// The saves the program makes on its way out, held as a copy that the main
// thread takes at consistent points: between two frames, and once more when
// the leave path has decided whether the settings are saved. Another thread
// (the termination watcher, the handler of a lost display) writes that copy
// and never reads the game's own state.
#pragma once

#include <string>

// Main thread, once the game can be left with its saves: the first copy of
// this run (a final copy of an earlier run in the process no longer holds).
void exit_saves_begin();

// Main thread: copies the settings and the high scores as they stand, for
// the saves of a leave path. Changes nothing once the final copy is taken.
void exit_saves_capture();

// Main thread, on the way out: the last copy, with the settings only when
// `with_settings` (a quit that began with Escape on the main menu leaves the
// session's options unsaved), whatever comes after.
void exit_saves_capture_final(bool with_settings);

// Main thread, on the way out: writes the newest copy on this thread unless
// it is already written, however long the disk takes (a quit waits for its
// saves; last words said meanwhile give this write up within their wait).
void exit_saves_write_here();

// Any thread, for the last words: writes the newest copy unless it is
// already written (config.txt first, then highscores.dat), on a thread of its
// own that the disk may hold, or waits for a write another thread is making,
// then waits for a level save under way. Both waits end together, at most
// 2 s after the call, whatever call the disk holds, a look-up included; the
// saves not written by then are given up (said with what their files hold:
// as they were, not made when there were none, as they were whether there
// or not while their paths were being looked up, or either version once
// the rename was asked). Null when every save the copy
// is due to make is written and no level save is lost; else what the
// closing line says after "The game ends": the saves lost ("without its settings", "... high
// scores", "... level FILE", joined as "without its settings, high scores
// and level FILE"), a write that failed or was given up (said on stderr), or
// a save this run cannot make at all (its folder or its file was found unfit
// at the start, and said then); then the saves given up once the rename over
// their file was asked, which may be in place ("not knowing what the disk
// holds of its level FILE", after ", " when others are lost). The
// settings of a copy that holds none are not due. For a copy already
// written, what its write gave. The text lives as long as the process.
const char* exit_saves_write();

// Main thread: a level save under way, from the making of the guard, before
// anything of the file is asked of the disk, to its end, for the last
// words: they wait for it, and lose the level when it does not end in time
// (said then, with its real path once found, else its path as spelled) or
// when the save calls lost() (having said why) after a request to end came,
// whether before the last words began or while they wait.
class LevelSaveUnderWay {
public:
    // The save of the level at `path`, a path of the path layer.
    explicit LevelSaveUnderWay(const char* path);
    ~LevelSaveUnderWay();
    LevelSaveUnderWay(const LevelSaveUnderWay&) = delete;
    LevelSaveUnderWay& operator=(const LevelSaveUnderWay&) = delete;
    // The look-up of the path has found `real_file`, the file the save lands in.
    void found(const std::string& real_file);
    void lost();

private:
    bool lost_ = false;
};

// Test-only: called by the thread that writes the copy once it holds it,
// before it writes; null in the program.
extern void (*g_exit_saves_writing_hook)();
