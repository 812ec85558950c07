// The replay input script.
#include "tools/game_sim/replay_script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/input_state.h"
#include "game/capsules.h"

namespace {

// Strict whole-word parse: from_chars takes no leading space or plus sign, and the end test
// refuses leftovers, so "+5" and "12x" both fail. A number too big for int sets ec and fails
// before the range is looked at. out is written only on success.
bool read_int(const std::string& word, int low, int high, int& out)
{
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high)
        return false;
    out = value;
    return true;
}

// strtof also understands "inf" and "nan" and turns an overflow into infinity, so the isfinite
// test is what keeps those out. Zero is refused, SCRIPT_MAX_FACTOR itself is allowed, and out
// stays untouched on failure.
bool read_factor(const std::string& word, float& out)
{
    if (word.empty() || word.size() > 32)
        return false;
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value) || value <= 0.0f || value > SCRIPT_MAX_FACTOR)
        return false;
    out = value;
    return true;
}

// Folds a lower-case letter to upper case before the check, so "a" and "A" both give 65.
bool read_key(const std::string& word, int& out)
{
    if (word.size() != 1)
        return false;
    char c = word[0];
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
        return false;
    out = c;
    return true;
}

// One command line split in words; returns the error text, empty when good.
std::string parse_command(const std::vector<std::string>& w, ReplayScript& script)
{
    // Tested before the frame number because this is the one command without one; read_int would
    // refuse the word. w[0] exists because the caller skips lines without words.
    if (w[0] == "autopilot") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off"))
            return "autopilot takes on or off";
        script.autopilot = w[1] == "on" ? 1 : 0;
        return {};
    }
    // The event is built locally and pushed only once its arguments are good, so a refused command
    // adds nothing to the list.
    ScriptEvent e;
    if (!read_int(w[0], 0, SCRIPT_MAX_FRAME, e.frame))
        return "bad frame number";
    if (w.size() < 2)
        return "missing command";
    const std::string& name = w[1];
    // Cannot wrap below zero, since fewer than two words has already returned.
    const size_t args = w.size() - 2;
    bool good = false;
    // In each branch the args test stands first in the && chain; it keeps w[2] and w[3] from being
    // read when the line is too short.
    if (name == "mouse") {
        e.command = ScriptCommand::Mouse;
        good = args == 2 && read_int(w[2], -SCRIPT_MAX_OFFSET, SCRIPT_MAX_OFFSET, e.a) &&
               read_int(w[3], -SCRIPT_MAX_OFFSET, SCRIPT_MAX_OFFSET, e.b);
    } else if (name == "click") {
        e.command = ScriptCommand::Click;
        good = args == 0;
    } else if (name == "right" || name == "pause") {
        e.command = name == "right" ? ScriptCommand::Right : ScriptCommand::Pause;
        // With both limits at SCRIPT_MAX_FRAME, the sum frame + N that apply() forms reaches
        // 20000000 at most, well inside an int.
        good = args == 1 && read_int(w[2], 0, SCRIPT_MAX_FRAME, e.a);
    } else if (name == "key") {
        e.command = ScriptCommand::Key;
        good = args == 1 && read_key(w[2], e.a);
    } else if (name == "factor") {
        e.command = ScriptCommand::Factor;
        good = args == 1 && read_factor(w[2], e.factor);
    } else if (name == "bonus") {
        e.command = ScriptCommand::Bonus;
        good = args == 1 && read_int(w[2], 0, 17, e.a);
    } else if (name == "malus") {
        e.command = ScriptCommand::Malus;
        good = args == 1 && read_int(w[2], 1, 13, e.a);
    } else {
        return "unknown command '" + name.substr(0, 32) + "'";
    }
    if (!good)
        return "bad arguments to " + name;
    script.events.push_back(e);
    return {};
}

} // namespace

bool replay_script_parse(const std::string& text, ReplayScript& script, std::string& error)
{
    // Works on a copy, which makes a failure halfway through harmless to the caller's script. The
    // copy starts from the events already there, so several texts add up, and a later autopilot
    // line overrides an earlier one.
    ReplayScript parsed = script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The comment is cut before the words are split, so a line holding only a comment yields
        // no words and is skipped, yet still counts in the number reported in errors.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words_in(line);
        std::vector<std::string> words;
        std::string word;
        while (words_in >> word)
            words.push_back(word);
        if (words.empty())
            continue;
        const std::string what = parse_command(words, parsed);
        if (!what.empty()) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        }
    }
    script = std::move(parsed);
    return true;
}

// Keeps a reference, not a copy: the script must outlive the player.
ScriptPlayer::ScriptPlayer(const ReplayScript& script) : script_(script) {}

// Scans the whole event list on each call, so the script need not be sorted; events of the same
// frame run in the order they were added. Frames are matched by equality, so the caller has to
// pass every frame number once and in rising order, or the events of a skipped frame are lost.
ScriptFrame ScriptPlayer::apply(int frame)
{
    for (const ScriptEvent& e : script_.events) {
        if (e.frame != frame)
            continue;
        switch (e.command) {
        case ScriptCommand::Bonus: bonus_apply(1, e.a); break;
        case ScriptCommand::Malus: bonus_apply(2, e.a); break;
        case ScriptCommand::Mouse:
            g_mouse_x = 320 + e.a;
            g_mouse_y = 240 + e.b;
            break;
        case ScriptCommand::Click: g_left_click = 1; break;
        // "10 right 3" sets 13: the button is down on frames 10, 11 and 12 and goes up on 13. A
        // count of 0 makes the test below release it on the same frame.
        case ScriptCommand::Right: right_until_ = frame + e.a; break;
        case ScriptCommand::Key:
            g_key_typed = 1;
            g_last_key = e.a;
            break;
        // A new pause replaces the old end and does not add to it: after "5 pause 10" (end 15), "7
        // pause 2" brings the end forward to 9.
        case ScriptCommand::Pause: pause_until_ = frame + e.a; break;
        case ScriptCommand::Factor:
            has_factor_ = true;
            factor_ = e.factor;
            break;
        }
    }
    // The button is written only while held and on the one frame where the hold ends. On later
    // frames the global is left alone, so a value set elsewhere stands.
    if (frame < right_until_)
        g_right_click = 1;
    else if (frame == right_until_)
        g_right_click = 0;
    return ScriptFrame{frame < pause_until_, has_factor_, factor_};
}

// Takes the same frame number that apply() got, after the frame has run, and lowers the left
// button only if that frame had a click.
void ScriptPlayer::release(int frame)
{
    for (const ScriptEvent& e : script_.events)
        if (e.frame == frame && e.command == ScriptCommand::Click)
            g_left_click = 0;
}
