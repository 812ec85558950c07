#include "game/load_report.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/png_check.h"
#include "platform/win32/win_files.h"
#include "script/script_errors.h"

namespace {

constexpr size_t PNG_CHECK_LIMIT = size_t(64) << 20;

}  // namespace

std::string load_png_fault(const char* path)
{
    FILE* file = win_fopen(path, "rb");
    if (!file) return std::string();
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while (bytes.size() <= PNG_CHECK_LIMIT && (got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    if (bytes.size() > PNG_CHECK_LIMIT) return "over 64 MB";
    return png_file_fault(bytes.data(), bytes.size());
}

void script_reports_begin()
{
    script_set_report_mode(SCRIPT_REPORT_MESSAGES, nullptr);
    script_messages_init();
}

void script_reports_end(const char* path, bool bound)
{
    script_set_report_mode(SCRIPT_REPORT_OFF, nullptr);
    if (script_messages().empty() && bound) return;
    std::vector<std::string> lines = script_messages();
    if (!bound) lines.push_back("no LOOP function");
    load_report_lines(path, lines);
}
