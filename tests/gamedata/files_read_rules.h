// What the check of the files the game reads allows: the reads of missing
// files the game makes on purpose, and the files of the set that the program
// never reads.
#pragma once

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/win32/win_files.h"

namespace files_read {

inline std::string lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A picture is looked up under each of its forms in turn: a form tried
// before the one that exists is no fault.
inline bool other_picture_form_exists(const std::filesystem::path& path)
{
    static const char* const FORMS[] = {".png", ".jp2", ".j2k"};
    const std::string extension = lower(path.extension().string());
    bool picture = false;
    for (const char* form : FORMS) picture = picture || extension == form;
    if (!picture) return false;
    for (const char* form : FORMS) {
        std::filesystem::path other = path;
        other.replace_extension(form);
        if (lower(form) != extension && win_path_exists(other.c_str())) return true;
    }
    return false;
}

// The number in "niveau<n>.niv" or "level<n>.niv", else -1.
inline int level_number(const std::string& file_name)
{
    const std::string name = lower(file_name);
    for (const std::string prefix : {"niveau", "level"}) {
        if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + 4) continue;
        if (name.compare(name.size() - 4, 4, ".niv") != 0) continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        return std::stoi(digits);
    }
    return -1;
}

// The game looks for the level after the last one to learn that there is
// none: a level name past every level of its folder is no fault.
inline bool past_last_level(const std::filesystem::path& path)
{
    const int n = level_number(path.filename().string());
    if (n < 0) return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error))
        if (level_number(entry.path().filename().string()) >= n) return false;
    return !error;
}

inline bool probe_expected(const std::filesystem::path& path)
{
    return other_picture_form_exists(path) || past_last_level(path);
}

// The set's folders the program reads from; the rest of the set (icons/,
// repertoire.ini) is placed only by the install, and each test folder brings
// its own repertoire.ini.
inline const char* const PROGRAM_FOLDERS[] = {"data", "html"};

// Files in those folders that travel with the set for people, not for the
// program: the font's licence notice, which its redistribution requires.
inline bool not_for_the_program(const std::filesystem::path& relative)
{
    return relative == "data/gfx/fontes/LICENCE-DejaVu.txt";
}

}  // namespace files_read
