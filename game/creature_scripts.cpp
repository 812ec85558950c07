// The guarded runner of creature scripts.
#include "game/creature_scripts.h"

#include "game/boss_host.h"
#include "game/enemies.h"
#include "game/enemy_host.h"
#include "game/load_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int s_frame_budget = CREATURE_FRAME_BUDGET;

constexpr int MAX_THIS_WORDS = 128;

}  // namespace

void creature_frame_budget_reset()
{
    s_frame_budget = CREATURE_FRAME_BUDGET;
}

int creature_frame_budget_left()
{
    return s_frame_budget;
}

bool creature_script_run(ScriptProgram& program, bool bound, bool& faulted, void* record, int this_enemy,
                         const char* file)
{
    if (!bound || faulted || !program.loop || !program.this_table || !record || s_frame_budget <= 0)
        return false;
    creature_host_copies_refresh();
    boss_host_copies_refresh();
    g_this_enemy = this_enemy;

    // The words the script sees, kept to put back what it leaves non-finite.
    int words = 0;
    while (words < MAX_THIS_WORDS && program.this_table[words].kind != THIS_END)
        ++words;
    float before[MAX_THIS_WORDS];
    std::memcpy(before, record, sizeof(float) * words);

    const int budget = std::min(CREATURE_RUN_BUDGET, s_frame_budget);
    script_set_run_budget(budget);
    program.loop->run(record);
    const int used = script_last_run_steps();
    const bool cut = script_last_run_cut();
    script_set_run_budget(SCRIPT_RUN_BUDGET);
    s_frame_budget -= used;
    if (cut && budget == CREATURE_RUN_BUDGET) {
        faulted = true;
        load_report(file, "LOOP ran past " + std::to_string(CREATURE_RUN_BUDGET) +
                              " statements in one run: the script is stopped until it is loaded again");
    }

    float* after = static_cast<float*>(record);
    for (int k = 0; k < words; ++k) {
        if (program.this_table[k].kind != THIS_FLOAT)
            continue;
        float value;
        std::memcpy(&value, &after[k], sizeof value);
        if (!std::isfinite(value)) {
            float old;
            std::memcpy(&old, &before[k], sizeof old);
            const float restored = std::isfinite(old) ? old : 0.0f;
            std::memcpy(&after[k], &restored, sizeof restored);
        }
    }
    return true;
}
