#include "engine/core/file_report.h"

#include <cstdio>
#include <set>

#include "platform/win32/win_files.h"

std::string load_report_path(const char* path)
{
    std::string real = win_resolve_path(path ? path : "");
    if (real[0] == '/') return real;
    const std::string folder = win_getcwd();
    if (real == ".") return folder;
    return (folder == "/" ? folder : folder + "/") + real;
}

void load_report_lines(const char* path, const std::vector<std::string>& lines)
{
    static std::set<std::string> reported;
    const std::string real = load_report_path(path);
    if (!reported.insert(real).second) return;
    for (const std::string& line : lines) file_report_line(real, line);
}

void file_report_line(const std::string& real, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", real.c_str(), what.c_str());
}

std::string report_list_words(const std::vector<std::string>& items)
{
    std::string words;
    for (size_t i = 0; i < items.size(); i++) words += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return words;
}

void load_report(const char* path, const std::string& what)
{
    load_report_lines(path, {what});
}
