/*
 * Looks up one key per call and caches nothing, so each lookup reads the file again.
 * GetPrivateProfileStringA and ini_value_fault both go through find_value, which loads the whole
 * file and hands its bytes to the line scanner ini_find_value. The first then copies the value or
 * the default to the caller's buffer; the second keeps only the reason for a failure.
 */
#include "platform/win32/win_ini.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
    // A lone quote is both first and last character; the length test keeps it as the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// INI files are small; a larger file is read as a missing one.
constexpr size_t INI_FILE_MAX_BYTES = size_t(1) << 20;

// Finds the value of key in section; false, with why in *fault when given,
// when the file, section or key is missing.
bool find_value(const char* file, const char* section, const char* key, std::string& value,
                std::string* fault = nullptr)
{
    std::vector<uint8_t> bytes;
    if (!win_read_file(file, bytes, INI_FILE_MAX_BYTES, fault)) return false;
    if (ini_find_value(reinterpret_cast<const char*>(bytes.data()), bytes.size(), section, key, value)) return true;
    if (fault)
        *fault = bytes.empty() ? std::string("empty")
                               : std::string("holds no ") + key + " in a [" + section + "] section";
    return false;
}

}  // namespace

std::string ini_value_fault(const char* file, const char* section, const char* key)
{
    std::string value, fault;
    find_value(file, section, key, value, &fault);
    return fault;
}

bool ini_find_value(const char* text, size_t size, const char* section, const char* key, std::string& value)
{
    bool in_section = false;
    for (size_t start = 0; start < size;) {
        const char* end = static_cast<const char*>(std::memchr(text + start, '\n', size - start));
        const size_t stop = end ? size_t(end - text) : size;
        std::string line(text + start, stop - start);
        // Left in place, a UTF-8 byte order mark would hide a '[' on the first line from the
        // header test below.
        if (start == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        // After a last line without a newline this is size + 1, which ends the loop.
        start = stop + 1;
        const std::string trimmed = trim(line);
        if (trimmed.empty() || trimmed[0] == ';') continue;
        if (trimmed[0] == '[') {
            const size_t close = trimmed.find(']');
            // A header without ']' still counts: "[video" opens the section video.
            const std::string name = trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            in_section = equal_ignoring_case(name, section);
            continue;
        }
        if (!in_section) continue;
        // The first '=' splits the line, so "a=b=c" gives a the value "b=c".
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        if (equal_ignoring_case(trim(trimmed.substr(0, equals)), key)) {
            // Trimming comes before unquoting, so blanks inside the quotes survive.
            value = unquote(trim(trimmed.substr(equals + 1)));
            return true;
        }
    }
    return false;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size,
                               LPCSTR file)
{
    if (!out || size == 0) return 0;
    std::string value;
    if (!section || !key || !file || !find_value(file, section, key, value)) {
        value = default_value ? default_value : "";
        // The default loses trailing spaces but keeps leading ones; one of spaces alone becomes
        // empty.
        size_t last = value.find_last_not_of(' ');
        value.erase(last == std::string::npos ? 0 : last + 1);
    }
    // With size 4, "abcdef" is cut to "abc" and 3 is returned; size 0, refused above, would make
    // size - 1 wrap.
    DWORD count = value.size() < size ? DWORD(value.size()) : size - 1;
    std::memcpy(out, value.data(), count);
    out[count] = 0;
    return count;
}
