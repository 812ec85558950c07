/*
 * Feeds replay scripts as text to replay_script_parse and checks both outcomes. One well-formed
 * script must turn into events and an autopilot setting. A table of damaged scripts must each be
 * refused with an exact message that names the offending line, and must leave the caller's
 * ReplayScript as it was.
 */
#include "tools/game_sim/replay_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReplayScript, ReadsEveryCommand)
{
    ReplayScript s;
    std::string error;
    ASSERT_TRUE(replay_script_parse("# comment\n"
                                    "0 mouse 10 -20\n"
                                    "1 click   # trailing comment\n"
                                    "2 right 5\n"
                                    "3 key w\n"
                                    "4 pause 60\n"
                                    "5 factor 0.5\n"
                                    "6 bonus 13\n"
                                    "7 malus 1\n"
                                    "\n"
                                    "autopilot on\n",
                                    s, error))
        << error;
    // Frames 0 to 7 give one event each, in the order written; the comment, the blank line and the
    // autopilot line add none.
    ASSERT_EQ(s.events.size(), 8u);
    EXPECT_EQ(s.events[0].command, ScriptCommand::Mouse);
    EXPECT_EQ(s.events[0].a, 10);
    EXPECT_EQ(s.events[0].b, -20);
    EXPECT_EQ(s.events[3].command, ScriptCommand::Key);
    // The script has a lower-case w, so the parser has to fold letters to upper case.
    EXPECT_EQ(s.events[3].a, 'W');
    EXPECT_EQ(s.events[4].a, 60);
    EXPECT_FLOAT_EQ(s.events[5].factor, 0.5f);
    EXPECT_EQ(s.events[7].command, ScriptCommand::Malus);
    EXPECT_EQ(s.autopilot, 1);
}

TEST(ReplayScript, DamagedLinesAreRefusedWithTheirNumberAndLeaveTheScript)
{
    // Some rows differ from valid input only by range: the twenty-digit frame number overflows 64
    // bits, and 1e39 is past the largest float (about 3.4e38).
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 click\nx click\n", "line 2: bad frame number"},
        {"-1 click\n", "line 1: bad frame number"},
        {"99999999999999999999 click\n", "line 1: bad frame number"},
        {"5\n", "line 1: missing command"},
        {"5 jump\n", "line 1: unknown command 'jump'"},
        {"5 click 3\n", "line 1: bad arguments to click"},
        {"5 mouse 3\n", "line 1: bad arguments to mouse"},
        {"5 mouse 3 4x\n", "line 1: bad arguments to mouse"},
        {"5 mouse 10001 0\n", "line 1: bad arguments to mouse"},
        {"5 key ab\n", "line 1: bad arguments to key"},
        {"5 key !\n", "line 1: bad arguments to key"},
        {"5 factor nan\n", "line 1: bad arguments to factor"},
        {"5 factor inf\n", "line 1: bad arguments to factor"},
        {"5 factor 0\n", "line 1: bad arguments to factor"},
        {"5 factor 1e39\n", "line 1: bad arguments to factor"},
        {"5 bonus 18\n", "line 1: bad arguments to bonus"},
        {"5 malus 0\n", "line 1: bad arguments to malus"},
        {"5 pause -1\n", "line 1: bad arguments to pause"},
        {"autopilot maybe\n", "line 1: autopilot takes on or off"},
    };
    for (const auto& c : cases) {
        ReplayScript s;
        s.events.push_back(ScriptEvent{});
        std::string error;
        EXPECT_FALSE(replay_script_parse(c.text, s, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(s.events.size(), 1u) << c.text;
    }
}

} // namespace
