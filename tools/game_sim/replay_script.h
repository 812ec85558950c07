// The replay input script: one command a line, '#' starts a comment.
//   F mouse DX DY    offset from (320, 240) on frame F
//   F click          left button down on frame F, up after it
//   F right N        right button held for N frames
//   F key C          an upper-case letter or a digit typed on frame F
//   F pause N        N frozen frames from F
//   F factor X       the frame factor from F on
//   F bonus K        bonus_apply(1, K) before frame F (K 0..17)
//   F malus K        bonus_apply(2, K) before frame F (K 1..13)
//   autopilot on|off
#pragma once

#include <string>
#include <vector>

enum class ScriptCommand { Mouse, Click, Right, Key, Pause, Factor, Bonus, Malus };

struct ScriptEvent {
    int frame = 0;
    ScriptCommand command = ScriptCommand::Click;
    int a = 0;  // dx, N, key code or K
    int b = 0;  // dy
    float factor = 1.0f;
};

struct ReplayScript {
    std::vector<ScriptEvent> events;
    int autopilot = -1;  // -1 unset, else 0 or 1
};

constexpr int SCRIPT_MAX_FRAME = 10000000;
constexpr int SCRIPT_MAX_OFFSET = 10000;
constexpr float SCRIPT_MAX_FACTOR = 1000.0f;

// Adds the commands of `text` to `script`. On a damaged line returns false
// with `error` "line N: what" and leaves `script` as it was.
bool replay_script_parse(const std::string& text, ReplayScript& script, std::string& error);

// The input of one frame as the script sets it.
struct ScriptFrame {
    bool paused = false;
    bool has_factor = false;
    float factor = 1.0f;
};

// Walks a parsed script frame by frame: bonuses, mouse, buttons and keys of
// frame F go to play's globals; pause and factor come back to the caller.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const ReplayScript& script);
    ScriptFrame apply(int frame);
    // After the frame: a click goes up.
    void release(int frame);

private:
    const ReplayScript& script_;
    int right_until_ = -1;
    int pause_until_ = -1;
    bool has_factor_ = false;
    float factor_ = 1.0f;
};
