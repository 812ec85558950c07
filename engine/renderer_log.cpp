#include "engine/renderer_log.h"

#include "platform/win32/win_files.h"

uint8_t g_renderer_log_enabled = 0;
uint8_t g_renderer_log_fresh = 1;

void renderer_log(const char* text)
{
    FILE* file = win_fopen("lib3d_log.txt", g_renderer_log_fresh ? "w" : "a");
    g_renderer_log_fresh = 0;
    if (!file)
        return;
    fprintf(file, "%s\n", text);
    fclose(file);
}

void renderer_trace(const char* text)
{
    if (g_renderer_log_enabled)
        renderer_log(text);
}
