#include "platform/d3dx9/shader_asm.h"

#include <cctype>
#include <cstdlib>

namespace {

std::string lower(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string strip_spaces(const std::string& s)
{
    std::string out;
    for (char ch : s) {
        if (!std::isspace(static_cast<unsigned char>(ch)))
            out += ch;
    }
    return out;
}

int component_of(char ch)
{
    switch (std::tolower(static_cast<unsigned char>(ch))) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

bool parse_int(const std::string& s, int* out)
{
    if (s.empty() || s.size() > 6)
        return false;
    int v = 0;
    for (char ch : s) {
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
        v = v * 10 + (ch - '0');
    }
    *out = v;
    return true;
}

// Register name and number: "r3", "oPos", "oT1", "c[a0.x+4]".
bool parse_register(const std::string& text, AsmOperand* op, std::string* why)
{
    op->name = text;
    if (text.empty()) {
        *why = "missing register";
        return false;
    }
    const std::string l = lower(text);
    if (l == "null") {
        *why = "empty operand 'null'";
        return false;
    }
    if (l == "opos") {
        op->reg = AsmRegister::OutPos;
        return true;
    }
    if (l[0] == 'c' && l.size() > 1 && l[1] == '[') {
        if (l.back() != ']') {
            *why = "malformed constant index '" + text + "'";
            return false;
        }
        std::string inner = l.substr(2, l.size() - 3);
        op->reg = AsmRegister::Const;
        if (parse_int(inner, &op->index))
            return true;
        // a0.x, a0.x+N or N+a0.x
        const size_t at = inner.find("a0.x");
        if (at == std::string::npos) {
            *why = "malformed constant index '" + text + "'";
            return false;
        }
        std::string rest = inner.substr(0, at) + inner.substr(at + 4);
        if (!rest.empty() && rest.front() == '+')
            rest.erase(0, 1);
        else if (!rest.empty() && rest.back() == '+')
            rest.pop_back();
        op->relative = true;
        op->index = 0;
        if (!rest.empty() && !parse_int(rest, &op->index)) {
            *why = "malformed constant index '" + text + "'";
            return false;
        }
        return true;
    }
    size_t digits = 0;
    while (digits < l.size() && !std::isdigit(static_cast<unsigned char>(l[digits])))
        ++digits;
    const std::string prefix = l.substr(0, digits);
    if (!parse_int(l.substr(digits), &op->index)) {
        *why = "unknown register '" + text + "'";
        return false;
    }
    if (prefix == "r")
        op->reg = AsmRegister::Temp;
    else if (prefix == "v")
        op->reg = AsmRegister::Input;
    else if (prefix == "c")
        op->reg = AsmRegister::Const;
    else if (prefix == "a")
        op->reg = AsmRegister::Address;
    else if (prefix == "t")
        op->reg = AsmRegister::Texture;
    else if (prefix == "od")
        op->reg = AsmRegister::OutColor;
    else if (prefix == "ot")
        op->reg = AsmRegister::OutTex;
    else {
        *why = "unknown register '" + text + "'";
        return false;
    }
    return true;
}

bool parse_swizzle(const std::string& s, AsmOperand* op, bool is_mask, std::string* why)
{
    if (s.empty() || s.size() > 4) {
        *why = "malformed component selector '." + s + "'";
        return false;
    }
    if (is_mask) {
        op->mask = 0;
        int previous = -1;
        for (char ch : s) {
            const int c = component_of(ch);
            if (c <= previous) {
                *why = "malformed write mask '." + s + "'";
                return false;
            }
            op->mask = static_cast<unsigned char>(op->mask | (1 << c));
            previous = c;
        }
        return true;
    }
    for (size_t i = 0; i < 4; ++i) {
        const int c = component_of(s[i < s.size() ? i : s.size() - 1]);
        if (c < 0) {
            *why = "malformed swizzle '." + s + "'";
            return false;
        }
        op->swizzle[i] = static_cast<unsigned char>(c);
    }
    return true;
}

bool parse_operand(const std::string& raw, bool destination, AsmOperand* op, std::string* why)
{
    std::string s = strip_spaces(raw);
    if (!destination) {
        if (s.compare(0, 2, "1-") == 0) {
            op->complement = true;
            s.erase(0, 2);
        } else if (!s.empty() && s[0] == '-') {
            op->negate = true;
            s.erase(0, 1);
        }
    }
    // Modifiers may come before or after the swizzle: "r1_bx2.xyz" or "r1.xyz_bx2".
    const std::string l = lower(s);
    const size_t bx2 = l.find("_bx2");
    if (bx2 != std::string::npos) {
        if (destination) {
            *why = "source modifier on a destination";
            return false;
        }
        op->bias_x2 = true;
        s.erase(bx2, 4);
    }
    if (s.find('_') != std::string::npos) {
        *why = "unknown operand modifier in '" + strip_spaces(raw) + "'";
        return false;
    }
    size_t dot = std::string::npos;
    const size_t bracket = s.find(']');
    dot = s.find('.', bracket == std::string::npos ? 0 : bracket);
    if (!parse_register(s.substr(0, dot), op, why))
        return false;
    if (dot != std::string::npos && !parse_swizzle(s.substr(dot + 1), op, destination, why))
        return false;
    return true;
}

std::vector<std::string> split_commas(const std::string& s)
{
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (char ch : s) {
        if (ch == '[')
            ++depth;
        else if (ch == ']')
            --depth;
        if (ch == ',' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    return parts;
}

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool parse_float(const std::string& raw, float* out)
{
    const std::string s = trim(raw);
    if (s.empty())
        return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str())
        return false;
    if (*end == 'f' || *end == 'F')
        ++end;
    if (*end != '\0')
        return false;
    *out = v;
    return true;
}

bool parse_instruction(const std::string& text, int line, AsmInstruction* ins, std::string* why)
{
    size_t sp = 0;
    while (sp < text.size() && !std::isspace(static_cast<unsigned char>(text[sp])))
        ++sp;
    const std::string word = lower(text.substr(0, sp));
    const std::string rest = trim(text.substr(sp));
    ins->line = line;
    size_t us = word.find('_');
    ins->opcode = word.substr(0, us);
    if (ins->opcode == "dcl") {
        if (us == std::string::npos || us + 1 >= word.size()) {
            *why = "dcl without a usage";
            return false;
        }
        ins->dcl_usage = word.substr(us + 1);
    } else {
        while (us != std::string::npos) {
            const size_t next = word.find('_', us + 1);
            const std::string mod = word.substr(us + 1, next == std::string::npos ? std::string::npos : next - us - 1);
            if (mod.empty()) {
                *why = "malformed instruction '" + word + "'";
                return false;
            }
            ins->modifiers.push_back(mod);
            us = next;
        }
    }
    if (rest.empty() && ins->opcode != "def")
        return true;
    std::vector<std::string> parts = split_commas(rest);
    if (ins->opcode == "def") {
        if (parts.size() != 5) {
            *why = "def needs a register and four values";
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            if (!parse_float(parts[i + 1], &ins->values[i])) {
                *why = "malformed value '" + trim(parts[i + 1]) + "' in def";
                return false;
            }
        }
        parts.resize(1);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        AsmOperand op;
        if (!parse_operand(parts[i], i == 0, &op, why))
            return false;
        ins->operands.push_back(op);
    }
    return true;
}

} // namespace

std::string asm_error_at(int line, const std::string& message)
{
    std::string text = "(";
    text += std::to_string(line);
    text += "): ";
    text += message;
    return text;
}

bool asm_parse(const char* text, size_t length, int first_line, AsmProgram* out, std::string* error)
{
    *out = AsmProgram();
    size_t pos = 0;
    int line = first_line;
    while (pos < length) {
        size_t end = pos;
        while (end < length && text[end] != '\n')
            ++end;
        std::string s(text + pos, end - pos);
        const int this_line = line;
        pos = end + 1;
        ++line;
        const size_t comment = s.find("//");
        if (comment != std::string::npos)
            s.erase(comment);
        const size_t semi = s.find(';');
        if (semi != std::string::npos)
            s.erase(semi);
        s = trim(s);
        if (s.empty())
            continue;
        if (out->version.empty()) {
            out->version = lower(strip_spaces(s));
            continue;
        }
        // A ps.1.4 co-issue mark pairs a colour and an alpha instruction; they
        // write separate components, so running them in order gives the same result.
        if (s[0] == '+')
            s = trim(s.substr(1));
        AsmInstruction ins;
        std::string why;
        if (!parse_instruction(s, this_line, &ins, &why)) {
            *error = asm_error_at(this_line, why);
            return false;
        }
        out->instructions.push_back(ins);
    }
    if (out->version.empty()) {
        *error = asm_error_at(first_line, "shader without a version line");
        return false;
    }
    return true;
}
