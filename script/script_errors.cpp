#include "script/script_errors.h"

#include "platform/win32/win_files.h"

#include <cstdio>

namespace {

int g_report_mode = SCRIPT_REPORT_OFF;
std::string g_log_path;
int g_line = 0;
std::vector<std::string> g_messages;

std::string flatten(const char* text)
{
    std::string out;
    for (const char* p = text; *p; p++) {
        if (*p == '\t')
            out += ' ';
        else if (*p != '\r' && *p != '\n')
            out += *p;
    }
    return out;
}

} // namespace

void script_set_report_mode(int mode, const char* log_path)
{
    g_report_mode = mode;
    g_log_path = log_path ? log_path : "";
}

void script_set_line(int line)
{
    g_line = line;
}

int script_current_line()
{
    return g_line;
}

void script_report_error(const char* message, const char* text)
{
    if (!text)
        text = "";
    if (g_report_mode == SCRIPT_REPORT_LOG && !g_log_path.empty()) {
        FILE* f = win_fopen(g_log_path.c_str(), "a");
        if (f) {
            std::fprintf(f, "In line %d, %c%s%c\n%s\n", g_line, '"', text, '"', message);
            std::fclose(f);
        }
    } else if (g_report_mode == SCRIPT_REPORT_MESSAGES) {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "In line %d, %c%s%c %s %s", g_line, '"',
                      flatten(text).c_str(), '"', "->", message);
        g_messages.push_back(buffer);
    }
}

void script_messages_init()
{
    g_messages.clear();
}

const std::vector<std::string>& script_messages()
{
    return g_messages;
}
