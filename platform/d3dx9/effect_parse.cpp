#include "platform/d3dx9/effect_parse.h"

#include "platform/d3dx9/effect_lexer.h"
#include "platform/d3dx9/shader_ps14.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr int MAX_TEXTURE_INDEX = 15;
constexpr int MAX_STAGE_INDEX = 7;

struct Parser {
    EffectLexer lx;
    EffectToken tok;
    EffectDesc* desc = nullptr;
    std::string error;
};

bool fail(Parser& p, int line, const std::string& message)
{
    p.error = "effect(" + std::to_string(line) + "): " + message;
    return false;
}

void advance(Parser& p)
{
    p.tok = effect_lexer_next(&p.lx);
}

bool is_word(const EffectToken& t, const char* w)
{
    return t.kind == EffectTokenKind::Word && strcasecmp(t.text.c_str(), w) == 0;
}

bool is_punct(const EffectToken& t, char c)
{
    return t.kind == EffectTokenKind::Punct && t.text[0] == c;
}

std::string describe(const EffectToken& t)
{
    return t.kind == EffectTokenKind::End ? "end of text" : "'" + t.text + "'";
}

bool expect(Parser& p, char c)
{
    if (!is_punct(p.tok, c))
        return fail(p, p.tok.line, std::string("expected '") + c + "', found " + describe(p.tok));
    advance(p);
    return true;
}

int find_param(const EffectDesc& d, const std::string& name)
{
    for (size_t i = 0; i < d.params.size(); ++i) {
        if (d.params[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The entries of a declaration block ("stream 1; float v1[3]; ..."): each
// listed register with the input it stands for in its stream.
bool declaration_entries(const std::string& raw, std::vector<GlslVertexInput>* inputs, std::string* why)
{
    int stream = 0;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find(';', start);
        if (end == std::string::npos)
            end = raw.size();
        const std::string entry = raw.substr(start, end - start);
        start = end + 1;
        const size_t first = entry.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            continue;
        if (strncasecmp(entry.c_str() + first, "stream", 6) == 0) {
            // Only stream 1 changes what a register stands for.
            stream = strtol(entry.c_str() + first + 6, nullptr, 10) == 1 ? 1 : 0;
            continue;
        }
        // "<type> v<register>[<count>]"
        const size_t name = entry.find_first_of(" \t\r\n", first);
        const size_t v = name == std::string::npos ? name : entry.find_first_not_of(" \t\r\n", name);
        const bool named = v != std::string::npos && (entry[v] == 'v' || entry[v] == 'V') &&
                           isdigit(static_cast<unsigned char>(entry[v + 1]));
        const long reg = named ? std::min(strtol(entry.c_str() + v + 1, nullptr, 10), 99L) : -1;
        GlslVertexInput input;
        if (!vs11_stream_input(static_cast<int>(reg), stream, &input)) {
            *why = "unreadable decl entry '" + entry.substr(first) + "'";
            return false;
        }
        inputs->push_back(input);
    }
    return true;
}

// Reads "{ raw }" after a shader keyword; translates it and records the
// shader. A vertex shader's inputs without dcl lines take their meaning from
// the declaration block's entries.
bool shader_block(Parser& p, bool pixel, int* shader, const std::vector<GlslVertexInput>& stream_inputs = {})
{
    if (!is_punct(p.tok, '{'))
        return fail(p, p.tok.line, "expected '{' after asm, found " + describe(p.tok));
    std::string raw;
    int first_line = 0;
    if (!effect_lexer_block(&p.lx, &raw, &first_line))
        return fail(p, p.tok.line, "shader block is never closed");
    AsmProgram prog;
    std::string why;
    EffectShaderDesc sh;
    sh.pixel = pixel;
    sh.line = first_line;
    bool ok = asm_parse(raw.data(), raw.size(), first_line, &prog, &why);
    if (ok && pixel)
        ok = ps14_translate(prog, &sh.glsl, &why);
    if (ok && !pixel) {
        VertexShaderGlsl vs;
        ok = vs11_translate(prog, &vs, &why, stream_inputs);
        sh.glsl = vs.body;
        sh.inputs = vs.inputs;
    }
    if (!ok) {
        p.error = "effect" + why;
        return false;
    }
    *shader = static_cast<int>(p.desc->shaders.size());
    p.desc->shaders.push_back(sh);
    advance(p);
    return true;
}

// VertexShader = [decl { ... }] asm { ... };  PixelShader = asm { ... };  either = NULL;
bool shader_value(Parser& p, EffectAssignment& a)
{
    a.source = EffectValueSource::Shader;
    if (is_word(p.tok, "NULL")) {
        advance(p);
        return true;
    }
    const bool pixel = a.state->kind == EffectStateKind::PixelShader;
    // Older declaration entries bind by register number and stream.
    std::vector<GlslVertexInput> stream_inputs;
    if (!pixel && is_word(p.tok, "decl")) {
        advance(p);
        if (!is_punct(p.tok, '{'))
            return fail(p, p.tok.line, "expected '{' after decl, found " + describe(p.tok));
        std::string entries;
        int line = 0;
        if (!effect_lexer_block(&p.lx, &entries, &line))
            return fail(p, p.tok.line, "decl block is never closed");
        std::string why;
        if (!declaration_entries(entries, &stream_inputs, &why))
            return fail(p, line, why);
        advance(p);
    }
    if (!is_word(p.tok, "asm"))
        return fail(p, p.tok.line, "expected asm block, found " + describe(p.tok));
    advance(p);
    return shader_block(p, pixel, &a.shader, stream_inputs);
}

bool parameter_ref(Parser& p, EffectAssignment& a)
{
    advance(p); // '<'
    if (p.tok.kind != EffectTokenKind::Word)
        return fail(p, p.tok.line, "expected a parameter name, found " + describe(p.tok));
    const int param = find_param(*p.desc, p.tok.text);
    if (param < 0)
        return fail(p, p.tok.line, "unknown parameter '" + p.tok.text + "'");
    const EffectParamType type = p.desc->params[param].type;
    const EffectStateKind kind = a.state->kind;
    bool fits;
    if (kind == EffectStateKind::Texture)
        fits = type == EffectParamType::Texture;
    else if (kind == EffectStateKind::VertexShaderConstant || kind == EffectStateKind::PixelShaderConstant)
        fits = type != EffectParamType::Texture;
    else
        fits = type == EffectParamType::Dword;
    if (!fits)
        return fail(p, p.tok.line, "parameter '" + p.tok.text + "' has the wrong type for " + a.state->name);
    a.source = EffectValueSource::Parameter;
    a.param = param;
    advance(p);
    return expect(p, '>');
}

bool float_list(Parser& p, EffectAssignment& a)
{
    advance(p); // '{'
    a.source = EffectValueSource::Floats;
    while (!is_punct(p.tok, '}')) {
        bool negative = false;
        if (is_punct(p.tok, '-')) {
            negative = true;
            advance(p);
        }
        if (p.tok.kind != EffectTokenKind::Number)
            return fail(p, p.tok.line, "expected a number, found " + describe(p.tok));
        if (a.floats.size() >= 16)
            return fail(p, p.tok.line, "too many values for " + std::string(a.state->name));
        a.floats.push_back(static_cast<float>(negative ? -p.tok.number : p.tok.number));
        advance(p);
        if (is_punct(p.tok, ','))
            advance(p);
        else if (!is_punct(p.tok, '}'))
            return fail(p, p.tok.line, "expected ',' or '}', found " + describe(p.tok));
    }
    if (a.floats.empty() || a.floats.size() % 4 != 0)
        return fail(p, p.tok.line, "constant values come in groups of four");
    advance(p);
    return true;
}

bool state_value(Parser& p, EffectAssignment& a)
{
    const EffectStateKind kind = a.state->kind;
    if (kind == EffectStateKind::VertexShader || kind == EffectStateKind::PixelShader)
        return shader_value(p, a);
    if (is_punct(p.tok, '<'))
        return parameter_ref(p, a);
    const bool constants = kind == EffectStateKind::VertexShaderConstant || kind == EffectStateKind::PixelShaderConstant;
    if (constants) {
        if (!is_punct(p.tok, '{'))
            return fail(p, p.tok.line, "expected a parameter or '{' values '}', found " + describe(p.tok));
        return float_list(p, a);
    }
    if (kind == EffectStateKind::Texture) {
        if (!is_word(p.tok, "NULL"))
            return fail(p, p.tok.line, "expected a texture parameter, found " + describe(p.tok));
        a.source = EffectValueSource::Literal;
        advance(p);
        return true;
    }
    bool negative = false;
    if (is_punct(p.tok, '-')) {
        negative = true;
        advance(p);
    }
    if (p.tok.kind == EffectTokenKind::Number) {
        if (!effect_number_value(a.state->values, negative ? -p.tok.number : p.tok.number, &a.value))
            return fail(p, p.tok.line, "value '" + std::string(negative ? "-" : "") + p.tok.text + "' out of range for " +
                                           a.state->name);
    } else if (negative || p.tok.kind != EffectTokenKind::Word ||
               !effect_value_word(a.state->values, p.tok.text, &a.value)) {
        return fail(p, p.tok.line, "unknown value " + describe(p.tok) + " for " + a.state->name);
    }
    advance(p);
    return true;
}

bool assignment(Parser& p, EffectPassDesc& pass)
{
    EffectAssignment a;
    a.line = p.tok.line;
    if (p.tok.kind != EffectTokenKind::Word)
        return fail(p, p.tok.line, "expected a state name, found " + describe(p.tok));
    a.state = effect_find_state(p.tok.text);
    if (!a.state)
        return fail(p, p.tok.line, "unknown state '" + p.tok.text + "'");
    advance(p);
    if (a.state->indexed) {
        if (!expect(p, '['))
            return false;
        if (p.tok.kind != EffectTokenKind::Number || p.tok.number != std::floor(p.tok.number) || p.tok.number < 0)
            return fail(p, p.tok.line, "expected an index, found " + describe(p.tok));
        const EffectStateKind kind = a.state->kind;
        int limit = MAX_STAGE_INDEX;
        if (kind == EffectStateKind::Texture)
            limit = MAX_TEXTURE_INDEX;
        else if (kind == EffectStateKind::VertexShaderConstant)
            limit = VS11_CONST_COUNT - 1;
        else if (kind == EffectStateKind::PixelShaderConstant)
            limit = PS14_CONST_COUNT - 1;
        // Compared as written: a huge index has no int form.
        if (p.tok.number > limit)
            return fail(p, p.tok.line, "index " + p.tok.text + " out of range for " + a.state->name);
        a.index = static_cast<int>(p.tok.number);
        advance(p);
        if (!expect(p, ']'))
            return false;
    }
    if (!expect(p, '='))
        return false;
    if (!state_value(p, a))
        return false;
    const EffectStateKind kind = a.state->kind;
    if (kind == EffectStateKind::VertexShaderConstant || kind == EffectStateKind::PixelShaderConstant) {
        const int registers = a.source == EffectValueSource::Floats ? static_cast<int>(a.floats.size() / 4)
                                                                    : (a.state->code ? static_cast<int>(a.state->code) : 1);
        const int limit = kind == EffectStateKind::VertexShaderConstant ? VS11_CONST_COUNT : PS14_CONST_COUNT;
        if (a.index + registers > limit)
            return fail(p, a.line, "constants " + std::to_string(a.index) + ".." +
                                       std::to_string(a.index + registers - 1) + " out of range for " + a.state->name);
    }
    // A shader block's closing brace may stand for the end of the assignment: "};" or "}".
    if (a.source == EffectValueSource::Shader && a.shader >= 0) {
        if (is_punct(p.tok, ';'))
            advance(p);
    } else if (!expect(p, ';')) {
        return false;
    }
    pass.assignments.push_back(a);
    return true;
}

bool pass_block(Parser& p, EffectTechniqueDesc& tech)
{
    advance(p); // PASS
    EffectPassDesc pass;
    if (p.tok.kind == EffectTokenKind::Word) {
        pass.name = p.tok.text;
        advance(p);
    }
    if (!expect(p, '{'))
        return false;
    while (!is_punct(p.tok, '}')) {
        if (p.tok.kind == EffectTokenKind::End)
            return fail(p, p.tok.line, "pass '" + pass.name + "' is never closed");
        if (!assignment(p, pass))
            return false;
    }
    advance(p);
    tech.passes.push_back(pass);
    return true;
}

bool technique_block(Parser& p)
{
    advance(p); // TECHNIQUE
    EffectTechniqueDesc tech;
    if (p.tok.kind != EffectTokenKind::Word)
        return fail(p, p.tok.line, "expected a technique name, found " + describe(p.tok));
    tech.name = p.tok.text;
    advance(p);
    if (!expect(p, '{'))
        return false;
    while (!is_punct(p.tok, '}')) {
        if (!is_word(p.tok, "PASS"))
            return fail(p, p.tok.line, "expected PASS, found " + describe(p.tok));
        if (!pass_block(p, tech))
            return false;
    }
    advance(p);
    if (is_punct(p.tok, ';'))
        advance(p);
    p.desc->techniques.push_back(tech);
    return true;
}

bool parameter_decl(Parser& p, EffectParamType type)
{
    advance(p);
    if (p.tok.kind != EffectTokenKind::Word)
        return fail(p, p.tok.line, "expected a parameter name, found " + describe(p.tok));
    if (find_param(*p.desc, p.tok.text) >= 0)
        return fail(p, p.tok.line, "parameter '" + p.tok.text + "' declared twice");
    p.desc->params.push_back({p.tok.text, type});
    advance(p);
    return expect(p, ';');
}

} // namespace

bool effect_parse(const char* text, size_t length, EffectDesc* out, std::string* error)
{
    *out = EffectDesc();
    Parser p;
    p.desc = out;
    effect_lexer_init(&p.lx, text, length);
    advance(p);
    while (p.tok.kind != EffectTokenKind::End) {
        bool ok;
        if (is_word(p.tok, "TEXTURE"))
            ok = parameter_decl(p, EffectParamType::Texture);
        else if (is_word(p.tok, "MATRIX"))
            ok = parameter_decl(p, EffectParamType::Matrix);
        else if (is_word(p.tok, "VECTOR"))
            ok = parameter_decl(p, EffectParamType::Vector);
        else if (is_word(p.tok, "DWORD"))
            ok = parameter_decl(p, EffectParamType::Dword);
        else if (is_word(p.tok, "TECHNIQUE"))
            ok = technique_block(p);
        else
            ok = fail(p, p.tok.line, "unexpected " + describe(p.tok));
        if (!ok) {
            *error = p.error;
            *out = EffectDesc();
            return false;
        }
    }
    if (out->techniques.empty()) {
        *error = "effect(" + std::to_string(p.tok.line) + "): no technique";
        *out = EffectDesc();
        return false;
    }
    return true;
}
