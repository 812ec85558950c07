/*
 * Brackets the reading of one script: the first call turns message collection on, the second turns
 * it off and reports what was gathered, or stays silent when there is nothing to say.
 */
#include "game/load_report.h"

#include <vector>

#include "script/script_errors.h"

void script_reports_begin()
{
    script_set_report_mode(SCRIPT_REPORT_MESSAGES, nullptr);
    script_messages_init();
}

void script_reports_end(const char* path, bool bound)
{
    script_set_report_mode(SCRIPT_REPORT_OFF, nullptr);
    if (script_messages().empty() && bound) return;
    // A separate list, so the line added below does not end up among the script module's own
    // messages.
    std::vector<std::string> lines = script_messages();
    if (!bound) lines.push_back("no LOOP function");
    load_report_lines(path, lines);
}
