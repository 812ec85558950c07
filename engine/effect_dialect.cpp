/*
 * Rewrites effect text by moving vertex input declarations out of the shader program and into the
 * declaration block before it. effect_text_in_dialect searches for each empty block, sets the
 * version line aside and passes the following lines one by one to declaration_entry, which turns a
 * dcl line into an entry and names its stream. The first line it rejects ends the list, and
 * copying resumes there. No state is kept between calls.
 */
#include "engine/effect_dialect.h"

#include <cctype>
#include <cstdlib>

namespace {

// Matched character for character, so a block with other spacing is copied through unconverted.
constexpr char EMPTY_DECLARATION[] = "decl { } asm {\n";

// The declaration entry of one dcl line ("dcl_position1 v1"), and whether it
// belongs to the second stream (the second position and normal); false when
// the line is no input declaration.
bool declaration_entry(const std::string& line, std::string* entry, bool* second_stream)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 4, "dcl_") != 0)
        return false;
    const size_t space = line.find(' ', start);
    if (space == std::string::npos)
        return false;
    std::string usage = line.substr(start + 4, space - start - 4);
    const std::string reg = line.substr(line.find_first_not_of(' ', space));
    // "position1": usage index 1.
    size_t digits = usage.size();
    // Peels trailing digits off the usage: "position1" leaves "position" with index 1, and
    // "normal" without digits gets index 0.
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(usage[digits - 1])))
        --digits;
    const int index = std::atoi(usage.c_str() + digits);
    usage.resize(digits);
    const char* type;
    if (usage == "position" || usage == "normal")
        type = "float %s[3]";
    else if (usage == "color")
        type = "d3dcolor %s[1]";
    else if (usage == "texcoord")
        type = "float %s[2]";
    else
        return false;
    std::string text = type;
    // "dcl_position1 v1" becomes "float v1[3]" for the second stream; "dcl_texcoord1 v3" becomes
    // "float v3[2]" and stays in the first.
    text.replace(text.find("%s"), 2, reg);
    *entry = text;
    *second_stream = usage != "texcoord" && usage != "color" && index == 1;
    return true;
}

} // namespace

std::string effect_text_in_dialect(const std::string& text, EffectDialect dialect)
{
    if (dialect == EffectDialect::direct3d9)
        return text;
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t declaration = text.find(EMPTY_DECLARATION, at);
        if (declaration == std::string::npos)
            break;
        out.append(text, at, declaration - at);
        // The version line, then the dcl lines that follow it.
        size_t line_start = declaration + sizeof EMPTY_DECLARATION - 1;
        const size_t version_end = text.find('\n', line_start);
        if (version_end == std::string::npos)
            break;
        const std::string version = text.substr(line_start, version_end + 1 - line_start);
        line_start = version_end + 1;
        std::string stream0, stream1;
        for (;;) {
            const size_t line_end = text.find('\n', line_start);
            if (line_end == std::string::npos)
                break;
            std::string entry;
            bool second = false;
            // A blank line or an instruction also ends the list, so the dcl lines must directly
            // follow the version line.
            if (!declaration_entry(text.substr(line_start, line_end - line_start), &entry, &second))
                break;
            (second ? stream1 : stream0) += "      " + entry + ";\n";
            line_start = line_end + 1;
        }
        out += "decl {\n      stream 0;\n" + stream0;
        if (!stream1.empty())
            out += "      stream 1;\n" + stream1;
        // The version line has to open the program again, after the finished block.
        out += "    } asm {\n" + version;
        at = line_start;
    }
    out.append(text, at, std::string::npos);
    return out;
}
