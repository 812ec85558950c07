// The language tables: Textes<N>.txt and Aide<N>.txt from the UTF-8 sources
// under text/<language>/, in Latin-1 with CR LF, each text checked against the
// font that draws it.
#include <string>
#include <vector>

#include "tools/make_data/make_data.h"
#include "tools/make_data/text_fonts.h"
#include "tools/writers/text_writer.h"

namespace {

// Language N of the game is folder LANGUAGE_FOLDERS[N].
constexpr const char* LANGUAGE_FOLDERS[] = {"en", "fr"};
// From this index on, a text may open with TITLE_MARK, which is then left out of the font check.
constexpr int FIRST_CREDITS_TEXT = 97;
constexpr unsigned char TITLE_MARK = 0xB2;

// Splits on LF and drops every CR, so both kinds of line end read alike. Blank lines inside the
// file are kept, which keeps the line numbers in errors right.
std::vector<std::string> source_lines(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = read_source(path);
    std::vector<std::string> lines(1);
    for (uint8_t b : bytes) {
        if (b == '\n') lines.emplace_back();
        else if (b != '\r') lines.back().push_back(char(b));
    }
    // A final LF opens one more, empty line; dropping it also makes an empty file give no lines.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

std::string latin1_of(const std::string& utf8, const std::string& where)
{
    std::string latin1;
    size_t bad = 0;
    if (!utf8_to_latin1(utf8, latin1, bad))
        throw DataError(where + ": character at byte " + std::to_string(bad) + " has no Latin-1 form");
    return latin1;
}

// Lines "<index> \"<text>\"" in index order; '#' starts a comment line.
std::string make_text_table(const std::filesystem::path& path)
{
    // Entries are stored in order without their index, so position is the only link between a text
    // and its number.
    std::vector<std::string> entries;
    const std::vector<std::string> lines = source_lines(path);
    bool ended = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = path.string() + ":" + std::to_string(n + 1);
        if (line.empty() || line[0] == '#') continue;
        const size_t open = line.find(" \"");
        // In 0 "a" the space is at 1 and the size is 5, so the text is the one character from 3.
        // The size test refuses a line whose only quote would serve as both opening and closing
        // one. Once END is read, only blank and comment lines may follow.
        if (ended || open == std::string::npos || line.back() != '"' || line.size() < open + 3)
            throw DataError(where + ": expected <index> \"<text>\" before the END entry");
        // Compared as text with the count so far, so a gap, a duplicate or a leading zero such as
        // 07 is refused.
        if (line.substr(0, open) != std::to_string(entries.size()))
            throw DataError(where + ": expected index " + std::to_string(entries.size()));
        const std::string text = latin1_of(line.substr(open + 2, line.size() - open - 3), where);
        // The line test looks only at the first and last quotes, so a quote inside the text is
        // caught here.
        if (text.find('"') != std::string::npos || text.empty())
            throw DataError(where + ": a text is not empty and holds no double quote");
        ended = text == "END";
        const int index = int(entries.size());
        // A lone "-" holds the place of an unused index: it is written out but skips the font
        // check.
        const bool unused = text == "-";
        if (!ended && !unused) {
            const bool heading = index >= FIRST_CREDITS_TEXT && static_cast<unsigned char>(text[0]) == TITLE_MARK;
            // A text may be drawn by several fonts, and it must pass the check for each of them.
            for (TextFont font : fonts_of_text(index)) {
                const std::string fault = text_font_fault(heading ? text.substr(1) : text, font);
                if (!fault.empty()) throw DataError(where + ": " + fault);
            }
        }
        entries.push_back("\"" + text + "\"");
    }
    if (!ended || entries.size() <= size_t(FIRST_CREDITS_TEXT))
        throw DataError(path.string() + ": the table needs credits from index 97 and an END entry last");
    return crlf_joined(entries);
}

// Help lines up to "END", each drawn by the main font; markup keeps its bytes.
std::string make_help(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    bool ended = false;
    const std::vector<std::string> source = source_lines(path);
    // Reading stops at END, which is itself checked and written; lines after it are ignored,
    // whereas the text table refuses them.
    for (size_t n = 0; n < source.size() && !ended; ++n) {
        const std::string where = path.string() + ":" + std::to_string(n + 1);
        std::string line = latin1_of(source[n], where);
        ended = line == "END";
        // Up to two leading marks are skipped for the font check alone, and the line is stored
        // whole. A third mark would be checked like an ordinary character.
        size_t body = 0;
        while (body < line.size() && body < 2 && static_cast<unsigned char>(line[body]) == TITLE_MARK) body++;
        const std::string fault = text_font_fault(line.substr(body), TextFont::Main);
        if (!fault.empty()) throw DataError(where + ": " + fault);
        lines.push_back(line);
    }
    if (!ended) throw DataError(path.string() + ": the help has no END line");
    return crlf_joined(lines);
}

} // namespace

void make_texts(const std::filesystem::path& source, const DataTree& out)
{
    int language = 0;
    // The position in LANGUAGE_FOLDERS is the number in the file names, 0 for en and 1 for fr, so
    // reordering the array would swap the languages.
    for (const char* folder : LANGUAGE_FOLDERS) {
        const std::filesystem::path texts = source / "text" / folder;
        out.write("data/Textes" + std::to_string(language) + ".txt", make_text_table(texts / "textes.txt"));
        out.write("data/Aide" + std::to_string(language) + ".txt", make_help(texts / "aide.txt"));
        language++;
    }
}
