/*
 * Turns a running level counter into an ordinary or bonus file number, builds the matching file
 * names and checks which of them exists under g_level_dir.
 */
#include "game/level_progression.h"

#include "engine/core/helpers.h"

std::string g_level_dir = "data/";

namespace {

bool is_bonus_slot(int counter) { return counter % 5 == 0 && counter > 4; }

int level_file_exists(const std::string& name) { return file_exists((g_level_dir + name).c_str()); }

}  // namespace

std::string level_dir_of(const char* folder)
{
    return std::string("data/") + (folder ? folder : "") + "/";
}

int level_counter_to_file(int counter)
{
    // A count below 1 is taken as 1, so the remainder below never divides by zero.
    const int bonus_files = g_bonus_file_count < 1 ? 1 : g_bonus_file_count;
    // With 3 bonus files, counter 5 gives -2 (bonus1) and counter 15 gives -1 (bonus0), because 3
    // % 3 wraps to 0.
    if (is_bonus_slot(counter)) return -1 - (counter / 5) % bonus_files;
    // Bonus slots below the counter: 5, 10, ... up to counter - 1.
    const int bonus_slots_below = counter > 5 ? (counter - 1) / 5 : 0;
    // Counter 11 has the slots 5 and 10 below it, so it names file 9.
    return counter - bonus_slots_below;
}

std::array<std::string, 2> level_file_names(int n)
{
    return {"niveau" + std::to_string(n) + ".niv", "level" + std::to_string(n) + ".niv"};
}

int level_file_find(int n, std::string& name)
{
    for (const std::string& candidate : level_file_names(n)) {
        name = candidate;
        if (level_file_exists(name)) return 1;
    }
    return 0;
}

int level_file_find_bonus(int b, std::string& name)
{
    name = "bonus" + std::to_string(b) + ".niv";
    return level_file_exists(name);
}
