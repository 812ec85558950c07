#include "script/script_errors.h"

#include "script/script_limits.h"

#include "platform/win32/win_files.h"

#include <cstdio>
#include <cstring>

namespace {

int g_report_mode = SCRIPT_REPORT_OFF;
std::string g_log_path;
int g_line = 0;
std::vector<std::string> g_messages;

char* g_scratch = nullptr;
bool g_scratch_used[SCRIPT_SCRATCH_COUNT];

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

void script_scratch_reset()
{
    if (!g_scratch)
        g_scratch = new char[SCRIPT_SCRATCH_COUNT * SCRIPT_SCRATCH_SIZE];
    script_scratch_release_all();
}

void script_scratch_release_all()
{
    std::memset(g_scratch_used, 0, sizeof(g_scratch_used));
}

char* script_scratch_take()
{
    if (!g_scratch)
        script_scratch_reset();
    for (int i = 0; i < SCRIPT_SCRATCH_COUNT; i++) {
        if (!g_scratch_used[i]) {
            g_scratch_used[i] = true;
            char* text = g_scratch + i * SCRIPT_SCRATCH_SIZE;
            text[0] = 0;
            return text;
        }
    }
    return nullptr;
}

char* script_scratch_take_recycling()
{
    char* text = script_scratch_take();
    if (text)
        return text;
    script_scratch_release_all();
    return script_scratch_take();
}

char* script_scratch_concat(const char* a, const char* b)
{
    char* text = script_scratch_take();
    if (text)
        std::snprintf(text, SCRIPT_SCRATCH_SIZE, "%s%s", a, b);
    return text;
}

void script_scratch_free()
{
    delete[] g_scratch;
    g_scratch = nullptr;
}
