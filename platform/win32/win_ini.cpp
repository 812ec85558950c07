#include "platform/win32/win_ini.h"

#include <cstring>
#include <string>

#include "platform/win32/win_files.h"

namespace {

const char* BLANKS = " \t\r\n";

std::string trim(const std::string& text)
{
    size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

bool equal_ignoring_case(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// A value written between matching quotes is read without them.
std::string unquote(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Finds the value of key in section; false when the file, section or key is missing.
bool find_value(const char* file, const char* section, const char* key, std::string& value)
{
    FILE* in = win_fopen(file, "rb");
    if (!in) return false;
    std::string line;
    bool in_section = false;
    bool found = false;
    bool first_line = true;
    int c;
    do {
        c = std::fgetc(in);
        if (c != '\n' && c != EOF) {
            line += char(c);
            continue;
        }
        if (first_line && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first_line = false;
        std::string text = trim(line);
        line.clear();
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            std::string name = trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            in_section = equal_ignoring_case(name, section);
            continue;
        }
        if (!in_section) continue;
        size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        if (equal_ignoring_case(trim(text.substr(0, equals)), key)) {
            value = unquote(trim(text.substr(equals + 1)));
            found = true;
        }
    } while (c != EOF && !found);
    std::fclose(in);
    return found;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size,
                               LPCSTR file)
{
    if (!out || size == 0) return 0;
    std::string value;
    if (!section || !key || !file || !find_value(file, section, key, value)) {
        value = default_value ? default_value : "";
        size_t last = value.find_last_not_of(' ');
        value.erase(last == std::string::npos ? 0 : last + 1);
    }
    DWORD count = value.size() < size ? DWORD(value.size()) : size - 1;
    std::memcpy(out, value.data(), count);
    out[count] = 0;
    return count;
}
