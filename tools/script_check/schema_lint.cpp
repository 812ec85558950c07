#include "tools/script_check/schema_lint.h"

#include "engine/core/helpers.h"
#include "media/jp2_read.h"
#include "script/script_program.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t QUOTED_TEXT_LIMIT = 60;    // longest stray text repeated in a report
constexpr int INT_LIST_VALUES = 31;         // the reader keeps one word of a row for the closing -1

// Extensions of the files that values name: pictures (looked up the picture
// loader's way), then models, scripts and texts, levels, sounds, music, fonts.
const char* const PICTURE_EXTENSIONS[] = {".png", ".jp2", ".j2k", ".jpg", ".jpeg", ".bmp", ".tga"};
const char* const FILE_EXTENSIONS[] = {".3d", ".txt", ".niv", ".snd", ".zik", ".wav", ".ogg", ".fnt", ".ttf"};

struct FieldRow {
    const char* keyword;
    SchemaKind kind;
};

struct SubBlockRows {
    const char* keyword;
    int capacity;
    std::vector<FieldRow> fields;  // schema order, as the reader tries them
};

struct BlockRows {
    const char* keyword;
    std::vector<FieldRow> fields;        // longest keyword first
    std::vector<SubBlockRows> sub_blocks;  // longest keyword first
};

struct TopRow {
    const char* keyword;
    bool code;
    int block;  // index into the block list; -1 for code
};

struct Line {
    size_t start;
    size_t length;  // without its line end
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string compact(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (!is_blank(c))
            out += c;
    return out;
}

std::string shown(std::string_view text)
{
    std::string out(text.substr(0, QUOTED_TEXT_LIMIT));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    if (text.size() > QUOTED_TEXT_LIMIT)
        out += "...";
    return "\"" + out + "\"";
}

template <typename Row>
void sort_longest_first(std::vector<Row>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::strlen(a.keyword) > std::strlen(b.keyword);
    });
}

bool ends_with_any(const std::string& name, const char* const* extensions, size_t count)
{
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < count; i++) {
        size_t n = std::strlen(extensions[i]);
        if (lower.size() > n && lower.compare(lower.size() - n, n, extensions[i]) == 0)
            return true;
    }
    return false;
}

// The value readers: each takes the text after '=' and tells whether the
// reader's pattern reads it completely, with nothing but blanks left over.
// One number as a formatted scan takes it: blanks, then an integer inside the
// int range or a finite float; the text moves past it.
bool read_number(std::string_view& text, bool integer)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    std::string digits(text.substr(0, 64));
    char* end = nullptr;
    errno = 0;
    bool in_range = false;
    if (integer) {
        long long value = std::strtoll(digits.c_str(), &end, 10);
        in_range = errno != ERANGE && value <= INT32_MAX && value >= INT32_MIN;
    } else {
        in_range = std::isfinite(std::strtof(digits.c_str(), &end));
    }
    size_t used = static_cast<size_t>(end - digits.c_str());
    if (used == 0 || !in_range)
        return false;
    text.remove_prefix(used);
    return true;
}

// 'f' is a number, every other character must match.
bool read_pattern(std::string_view text, const char* pattern)
{
    for (const char* p = pattern; *p; p++) {
        if (*p == 'f') {
            if (!read_number(text, false))
                return false;
        } else if (text.empty() || text.front() != *p) {
            return false;
        } else {
            text.remove_prefix(1);
        }
    }
    return trim(text).empty();
}

bool read_int_list(std::string_view text)
{
    if (text.find(',') == std::string_view::npos)
        return false;
    for (int count = 1;; count++) {
        if (count > INT_LIST_VALUES || !read_number(text, true))
            return false;
        text = trim(text);
        if (text.empty())
            return true;
        if (text.front() != ',')
            return false;
        text.remove_prefix(1);
    }
}

// "text" with nothing around it but blanks; the text is returned in *quoted.
bool read_string(std::string_view text, std::string* quoted)
{
    text = trim(text);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    std::string_view inside = text.substr(1, text.size() - 2);
    if (inside.find('"') != std::string_view::npos)
        return false;
    *quoted = std::string(inside);
    return true;
}

const char* kind_name(SchemaKind kind)
{
    switch (kind) {
    case SchemaKind::String: return "a text in double quotes";
    case SchemaKind::Int: return "an integer";
    case SchemaKind::Rect: return "(x0,y0),(x1,y1)";
    case SchemaKind::Vector4: return "(a,b,c,d)";
    case SchemaKind::Color: return "(r,g,b,a)";
    case SchemaKind::IntList: return "a list of 2 to 31 integers a,b,...";
    default: return "its kind";
    }
}

// Fields whose absence leaves a number of an earlier file or a default in
// place. An absent text means "none" to the game, so texts may be left out.
bool must_be_written(SchemaKind kind)
{
    return kind == SchemaKind::Int || kind == SchemaKind::Rect || kind == SchemaKind::Vector4 ||
           kind == SchemaKind::Color || kind == SchemaKind::IntList;
}

class Linter {
public:
    Linter(const SchemaEntry* schema, std::string_view text, const SchemaFileProbe& file_exists)
        : text_(text), file_exists_(file_exists)
    {
        collect_rows(schema);
    }

    std::vector<SchemaReport> run()
    {
        split_lines();
        std::vector<bool> seen(top_.size(), false);
        size_t i = 0;
        while (i < lines_.size()) {
            std::string_view content = trim(uncommented(i));
            if (content.empty()) {
                i++;
                continue;
            }
            int top = top_row(content);
            if (top < 0) {
                report(i, "stray text outside any block: " + shown(content));
                i++;
                continue;
            }
            seen[static_cast<size_t>(top)] = true;
            i = top_[top].code ? past_code_block(i, top_[top].keyword) : lint_block(i, blocks_[top_[top].block]);
        }
        for (size_t t = 0; t < top_.size(); t++)
            if (!seen[t])
                reports_.push_back({0, std::string(top_[t].code ? "code block " : "block ") + top_[t].keyword +
                                           " is missing"});
        std::stable_sort(reports_.begin(), reports_.end(),
                         [](const SchemaReport& a, const SchemaReport& b) { return a.line < b.line; });
        return reports_;
    }

private:
    void collect_rows(const SchemaEntry* schema)
    {
        for (int r = 0; schema[r].kind != SchemaKind::End; r++) {
            const SchemaEntry& row = schema[r];
            if (row.kind == SchemaKind::Code && row.keyword && row.keyword[0]) {
                top_.push_back({row.keyword, true, -1});
                continue;
            }
            if (row.kind != SchemaKind::Block || !row.keyword || !row.keyword[0])
                continue;
            BlockRows block{row.keyword, {}, {}};
            for (r++; schema[r].kind != SchemaKind::End && schema[r].kind != SchemaKind::BlockEnd; r++) {
                const SchemaEntry& field = schema[r];
                if (field.kind != SchemaKind::SubBlock) {
                    if (field.keyword)
                        block.fields.push_back({field.keyword, field.kind});
                    continue;
                }
                SubBlockRows sub{field.keyword ? field.keyword : "", field.count > 0 ? field.count : 1, {}};
                while (schema[r + 1].kind != SchemaKind::End && schema[r].kind != SchemaKind::SubBlockEnd) {
                    r++;
                    if (schema[r].kind != SchemaKind::SubBlockEnd && schema[r].keyword)
                        sub.fields.push_back({schema[r].keyword, schema[r].kind});
                }
                if (sub.keyword[0])
                    block.sub_blocks.push_back(sub);
            }
            sort_longest_first(block.fields);
            sort_longest_first(block.sub_blocks);
            top_.push_back({row.keyword, false, static_cast<int>(blocks_.size())});
            blocks_.push_back(std::move(block));
            if (schema[r].kind == SchemaKind::End)
                break;
        }
    }

    void split_lines()
    {
        size_t start = 0;
        for (size_t p = 0; p < text_.size(); p++) {
            char c = text_[p];
            if (c != '\r' && c != '\n')
                continue;
            lines_.push_back({start, p - start});
            if (c == '\r' && p + 1 < text_.size() && text_[p + 1] == '\n') {
                p++;
            } else {
                report(lines_.size() - 1, c == '\r' ? "line ends with a lone CR (the game reads CR LF)"
                                                    : "line ends with a lone LF (the game reads CR LF)");
            }
            start = p + 1;
        }
        if (start < text_.size())
            lines_.push_back({start, text_.size() - start});
    }

    std::string_view raw(size_t i) const
    {
        return text_.substr(lines_[i].start, lines_[i].length);
    }

    std::string_view uncommented(size_t i) const
    {
        std::string_view line = raw(i);
        return line.substr(0, line.find('#'));
    }

    int top_row(std::string_view content) const
    {
        for (size_t t = 0; t < top_.size(); t++)
            if (content == top_[t].keyword)
                return static_cast<int>(t);
        return -1;
    }

    void report(size_t line_index, std::string message)
    {
        reports_.push_back({static_cast<int>(line_index) + 1, std::move(message)});
    }

    // The code block is read past by the script compiler itself, over the
    // bytes the game's reader hands it: the token's delimiter is consumed.
    size_t past_code_block(size_t i, const char* keyword)
    {
        size_t keyword_end = lines_[i].start + raw(i).find(keyword) + std::strlen(keyword);
        TextStream stream;
        stream.data = text_.data();
        stream.end = static_cast<uint32_t>(text_.size());
        stream.position = static_cast<uint32_t>(std::min(keyword_end + 1, text_.size()));
        ScriptProgram discarded;
        discarded.compile_block(&stream);
        // The first line that starts at or after where the compiler stopped.
        size_t next = i + 1;
        while (next < lines_.size() && lines_[next].start < stream.position)
            next++;
        return next;
    }

    // Index of the line holding '{' that opens what the keyword line names;
    // lines.size() when there is none.
    size_t open_brace(size_t keyword_line, const std::string& what)
    {
        size_t first = keyword_line + 1;
        while (first < lines_.size() && trim(uncommented(first)).empty() &&
               raw(first).find('{') == std::string_view::npos)
            first++;
        if (first < lines_.size() && trim(uncommented(first)) == "{")
            return first;
        size_t j = keyword_line + 1;
        while (j < lines_.size() && raw(j).find('{') == std::string_view::npos)
            j++;
        if (j == lines_.size())
            report(keyword_line, what + " has no '{'");
        else
            report(keyword_line, what + " has no '{' alone on the line after its keyword (the reader skips to line " +
                                     std::to_string(j + 1) + ")");
        return j;
    }

    // Reads the field lines after the '{' line up to the line holding '}';
    // returns the index of the line after it.
    size_t lint_fields(size_t keyword_line, const std::string& what, const std::vector<FieldRow>& fields,
                       const std::vector<SubBlockRows>* sub_blocks)
    {
        size_t open = open_brace(keyword_line, what);
        std::vector<bool> written(fields.size(), false);
        size_t j = open + 1;
        bool closed = false;
        for (; j < lines_.size() && !closed; j++) {
            std::string_view line = raw(j);
            std::string_view content = uncommented(j);
            size_t brace = line.find('}');
            closed = brace != std::string_view::npos;
            if (closed && brace >= content.size())
                report(j, "a '}' inside a comment ends " + what);
            if (closed && brace < content.size()) {
                if (!trim(content.substr(brace + 1)).empty())
                    report(j, "text after '}' is not read: " + shown(trim(content.substr(brace + 1))));
                content = content.substr(0, brace);
            }
            content = trim(content);
            if (content.empty())
                continue;
            const SubBlockRows* sub = sub_blocks ? sub_block_of(content, *sub_blocks) : nullptr;
            if (sub && !(content.find('=') < content.find(sub->keyword))) {
                size_t end = lint_sub_block(j, content, *sub);
                j = end - 1;
                continue;
            }
            if (sub)
                report(j, "the value holds the sub-block keyword " + std::string(sub->keyword) +
                              ", which makes the reader open that sub-block here");
            lint_field(j, content, what, fields, written);
        }
        if (!closed) {
            report(keyword_line, what + " has no '}'");
            return lines_.size();
        }
        for (size_t f = 0; f < fields.size(); f++)
            if (!written[f] && must_be_written(fields[f].kind))
                report(keyword_line, what + " does not set " + fields[f].keyword);
        return j;
    }

    static const SubBlockRows* sub_block_of(std::string_view content, const std::vector<SubBlockRows>& subs)
    {
        for (const SubBlockRows& sub : subs)
            if (content.find(sub.keyword) != std::string_view::npos)
                return &sub;
        return nullptr;
    }

    size_t lint_block(size_t i, const BlockRows& block)
    {
        return lint_fields(i, std::string("block ") + block.keyword, block.fields, &block.sub_blocks);
    }

    // The line names a sub-block: KEY or KEY:N alone; N as the reader takes it.
    size_t lint_sub_block(size_t j, std::string_view content, const SubBlockRows& sub)
    {
        std::string line = compact(content);
        std::string keyword = sub.keyword;
        size_t colon = line.find(':');
        long long index = 0;
        bool clean = line == keyword;
        if (colon != std::string::npos) {
            const char* digits = line.c_str() + colon + 1;
            char* end = nullptr;
            long long value = std::strtoll(digits, &end, 10);
            if (end != digits)
                index = value;
            clean = line.compare(0, colon, keyword) == 0 && end != digits && *end == 0;
        }
        if (!clean)
            report(j, shown(content) + " opens sub-block " + keyword + " but is not " + keyword + " or " + keyword +
                          ":N alone");
        if (index < 0 || index >= sub.capacity)
            report(j, "sub-block " + keyword + ":" + std::to_string(index) + " lies past its capacity of " +
                          std::to_string(sub.capacity) + " (read and not stored)");
        return lint_fields(j, "sub-block " + keyword + ":" + std::to_string(index), sub.fields, nullptr);
    }

    void lint_field(size_t j, std::string_view content, const std::string& what, const std::vector<FieldRow>& fields,
                    std::vector<bool>& written)
    {
        std::string line = compact(content);
        size_t f = 0;
        while (f < fields.size() && line.compare(0, std::strlen(fields[f].keyword), fields[f].keyword) != 0)
            f++;
        size_t equal = content.find('=');
        if (f == fields.size()) {
            report(j, shown(content) + " matches no field of " + what);
            return;
        }
        const FieldRow& field = fields[f];
        if (equal == std::string_view::npos) {
            report(j, std::string("field ") + field.keyword + " has no '='");
            return;
        }
        std::string key = compact(content.substr(0, equal));
        if (key != field.keyword) {
            report(j, shown(key) + " is no field of " + what + " (the reader takes it for " + field.keyword + ")");
            return;
        }
        written[f] = true;
        lint_value(j, field, content.substr(equal + 1));
    }

    void lint_value(size_t j, const FieldRow& field, const std::string_view whole)
    {
        std::string_view value = whole;
        bool complete = true;
        std::string quoted;
        switch (field.kind) {
        case SchemaKind::String: complete = read_string(value, &quoted); break;
        case SchemaKind::Int: complete = read_number(value, true) && trim(value).empty(); break;
        case SchemaKind::Rect: complete = read_pattern(value, "(f,f),(f,f)"); break;
        case SchemaKind::Vector4:
        case SchemaKind::Color: complete = read_pattern(value, "(f,f,f,f)"); break;
        case SchemaKind::IntList: complete = read_int_list(value); break;
        default: break;
        }
        if (!complete) {
            report(j, std::string("the value of ") + field.keyword + " does not read completely as " +
                          kind_name(field.kind) + ": " + shown(trim(whole)));
            return;
        }
        if (field.kind == SchemaKind::String && file_exists_ && names_file(quoted) && !file_exists_(quoted))
            report(j, std::string("the file named by ") + field.keyword + " does not exist: " + shown(quoted));
    }

    static bool names_file(const std::string& name)
    {
        return ends_with_any(name, PICTURE_EXTENSIONS, std::size(PICTURE_EXTENSIONS)) ||
               ends_with_any(name, FILE_EXTENSIONS, std::size(FILE_EXTENSIONS));
    }

    std::string_view text_;
    const SchemaFileProbe& file_exists_;
    std::vector<TopRow> top_;
    std::vector<BlockRows> blocks_;
    std::vector<Line> lines_;
    std::vector<SchemaReport> reports_;
};

}  // namespace

std::vector<SchemaReport> schema_lint(const SchemaEntry* schema, std::string_view text,
                                      const SchemaFileProbe& file_exists)
{
    return Linter(schema, text, file_exists).run();
}

bool schema_file_exists_under(const std::string& root, const std::string& name)
{
    std::string path = root.empty() ? name : root + "/" + name;
    if (ends_with_any(name, PICTURE_EXTENSIONS, std::size(PICTURE_EXTENSIONS)))
        return !image_file_found(path.c_str()).empty();
    return file_exists(path.c_str()) != 0;
}
