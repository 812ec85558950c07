// The compiler driver: parses the sections of a script, declares its
// parameters and writes the chosen technique pass by pass.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

namespace {

// Position in this table is the block index used by the block arrays in compile and compile_pass.
// Entries 0 to 7 are vertex blocks and entry 8 must stay "[SHADER]", because loops that stop at 8
// rely on it to leave the pixel block out.
const char* const BLOCK_NAMES[SHADER_BLOCKS] = {
    "[POSITION]", "[DIFFUSE]", "[SPECULAR]", "[MAPPING0]", "[MAPPING1]",
    "[MAPPING2]", "[MAPPING3]", "[MAPPING4]", "[SHADER]",
};
constexpr int SHADER_BLOCK = 8;
// Runs parallel to the first eight BLOCK_NAMES, so reordering one table means reordering the
// other. compile_pass ORs these bits together: a pass with only "[POSITION]" and "[MAPPING0]" gets
// 0x4 | 0x40 = 0x44.
const uint32_t BLOCK_PRESENCE[8] = {0x4, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400};

const struct {
    const char* word;
    uint32_t bit;
} VERTEX_WORDS[] = {
    {"XYZ", VERTEX_XYZ},   {"NORMAL", VERTEX_NORMAL}, {"DIFFUSE", VERTEX_DIFFUSE},
    {"SPECULAR", VERTEX_SPECULAR}, {"TEX0", VERTEX_TEX0}, {"TEX1", VERTEX_TEX1},
    {"TEX2", VERTEX_TEX2}, {"BLEND", VERTEX_BLEND}, {"MORPH", VERTEX_MORPH},
};

// Constants for the trigonometric expansions: multiples of pi for range reduction, then series
// coefficients such as 1/3!, 1/5! and 1/7! for sine and 1/3, 2/15 and 17/315 for tangent. Each
// entry takes one vector register after the script's own declarations.
const struct {
    const char* name;
    float value[4];
} BUILTIN_CONSTANTS[5] = {
    {"trigo_mod", {3.14159274f, 1.0f / (2.0f * 3.14159274f), 2.0f * 3.14159274f, 1.5f * 3.14159274f}},
    {"trigo_cst", {0.0f, 3.14159274f / 2.0f, 1.0f, 3.14159274f}},
    {"trigo_cst2", {1.0f / 6.0f, 1.0f / 120.0f, 1.0f / 5040.0f, 0.5f}},
    {"trigo_cst3", {1.0f / 3.0f, 2.0f / 15.0f, 17.0f / 315.0f, 0.0f}},
    {"trigo_cst4", {-1.0f / 3.0f, 1.0f / 5.0f, -1.0f / 7.0f, 0.0f}},
};

// Indexed by ShaderParamType: a matrix takes four registers, a vector or a DWORD one.
const int TYPE_REGISTERS[4] = {0, 4, 1, 1};

// Formats a vector for the place it will be pasted into: effect text as a bare list, with an "f"
// after each number if suffix is set, and other targets as a braced list. The buffer is ample,
// since a float prints in at most 45 characters here, so four with suffixes and commas need 187.
std::string value_text(const float v[4], bool effect, bool suffix) {
    char text[256];
    if (effect && suffix)
        std::snprintf(text, sizeof text, "%2.4ff,%2.4ff,%2.4ff,%2.4ff", v[0], v[1], v[2], v[3]);
    else if (effect)
        std::snprintf(text, sizeof text, "%2.4f,%2.4f,%2.4f,%2.4f", v[0], v[1], v[2], v[3]);
    else
        std::snprintf(text, sizeof text, "{ %2.4f,%2.4f,%2.4f,%2.4f }", v[0], v[1], v[2], v[3]);
    return text;
}

bool starts_section(const std::string& token) { return !token.empty() && token[0] == '['; }

}  // namespace

ShaderScriptCompiler::ShaderScriptCompiler() {
    for (auto& technique : render_states)
        for (RenderStateBlock& block : technique) shader_reset_render_state_block(block);
    shader_reset_render_state_block(work_block);
}

void ShaderScriptCompiler::reset() {
    release();
    for (auto& technique : render_states)
        for (RenderStateBlock& block : technique) shader_reset_render_state_block(block);
    shader_reset_render_state_block(work_block);
}

// Refusal is a sticky flag, not an exception: callers go on running until they test it, so a later
// complaint may only be a consequence of the first and must not replace it.
void ShaderScriptCompiler::refuse(const std::string& reason) {
    if (!refused) refusal = reason;
    refused = true;
}

// Reserves a run of registers and names only the first of them. A count of 0 means a single value,
// not an array. A matrix with count 3 takes 4 * 3 = 12 registers. Nothing is changed when it
// refuses.
bool ShaderScriptCompiler::declare(const std::string& name, int type, int count) {
    int registers = TYPE_REGISTERS[type] * (count > 0 ? count : 1);
    if (name.empty()) {
        refuse("declaration without a name");
        return false;
    }
    // Filling the table exactly is allowed: with 124 registers used a matrix still fits (128),
    // with 125 it is refused.
    if (register_count + registers > SHADER_REGISTERS) {
        refuse("more constant registers than the shader can load");
        return false;
    }
    constant_names[register_count] = name;
    constant_values[register_count].clear();
    // The type sits in the low 16 bits and the array count above it, so a matrix array of 3 is
    // stored as 0x30001. Readers mask with 0xFFFF to get the type back.
    constant_kinds[register_count] = type | (count << 16);
    register_count += registers;
    return true;
}

// Handles one declaration from "[DEFINES]". The caller upper-cases the keyword but not the text,
// so keywords match in either case while names are passed on as read. Problems are reported
// through refuse, as there is no return value.
void ShaderScriptCompiler::declare_from_text(const std::string& keyword, const std::string& text) {
    bool effect = target == TARGET_EFFECT;
    if (keyword == "MATRIX" || keyword == "VECTOR") {
        int type = keyword == "MATRIX" ? PARAM_MATRIX : PARAM_VECTOR;
        size_t open = text.find('[');
        if (open == std::string::npos) {
            declare(text, type);
            return;
        }
        std::string inside;
        std::string name = text.substr(0, open);
        // The tests run left to right, so atoi only sees a number of at most three characters and
        // cannot overflow. Sizes from 1 to 128 pass; whether the registers still fit is left to
        // declare.
        if (!shader_bracket_content(text, inside) || inside.empty() || !shader_is_number(inside) ||
            inside.size() > 3 || std::atoi(inside.c_str()) < 1 || std::atoi(inside.c_str()) > SHADER_REGISTERS) {
            refuse("array size of '" + text + "'");
            return;
        }
        int n = std::atoi(inside.c_str());
        // The ARB target keeps an array as one entry with a count. Other targets get separate
        // names: "m[3]" as a matrix becomes m0, m1 and m2. Both ways use 12 registers.
        if (target == TARGET_ARB) {
            declare(name, type, n);
            return;
        }
        for (int i = 0; i < n && !refused; i++) declare(name + std::to_string(i), type);
        return;
    }
    if (keyword == "DWORD") {
        declare(text, PARAM_DWORD);
        return;
    }
    // Without '=' the position is npos, so substr takes the whole text as the name and the value
    // stays at four zeros.
    size_t equals = text.find('=');
    std::string name = text.substr(0, equals);
    float v[4] = {0, 0, 0, 0};
    if (equals != std::string::npos) shader_parse_vector4(text.substr(equals + 1), v);
    if (keyword == "CONST") {
        if (!declare(name, PARAM_VECTOR)) return;
        // The text value marks the register as fixed, which write_declarations and compile_pass
        // test for. The other targets also keep the raw floats, which the software program loads
        // directly.
        int reg = set_constant_value(name, value_text(v, effect, true));
        if (!effect && reg >= 0) std::memcpy(constant_floats[reg], v, sizeof v);
        return;
    }
    if (keyword == "PSCONST") {
        // Checked before declare_pixel_constant, which returns nothing that could report a full
        // table.
        if (pixel_constant_count >= SHADER_PIXEL_CONSTANTS) {
            refuse("more than 8 pixel constants");
            return;
        }
        if (name.empty()) {
            refuse("declaration without a name");
            return;
        }
        declare_pixel_constant(name);
        int number = set_pixel_constant_value(name, value_text(v, effect, false));
        if (!effect && number >= 0) std::memcpy(pixel_constant_floats[number], v, sizeof v);
        return;
    }
    if (keyword == "TEXTURE") {
        if (texture_count >= SHADER_TEXTURES) {
            refuse("more than 16 textures");
            return;
        }
        if (text.empty()) {
            refuse("declaration without a name");
            return;
        }
        texture_names[texture_count++] = text;
    }
}

// Splits the section into macros by counting braces. Text before an outermost '{' is the header,
// text up to its matching '}' the body. "twice(a){r=a+a;}" gives the name "twice", the parameters
// "a" and the body "r=a+a" with a line feed. A macro is stored only at its closing brace, so an
// unclosed one is dropped.
void ShaderScriptCompiler::define_macros(const std::string& text) {
    int depth = 0;
    size_t start = 0;
    size_t body_start = 0;
    ShaderMacro macro;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '{') {
            // Only an outermost brace opens a macro; nested ones just raise the depth and stay in
            // the body.
            if (depth++ > 0) continue;
            std::string header = text.substr(start, i - start);
            std::string name = header.substr(0, header.find('('));
            shader_strip_blanks(name);
            macro.name = name;
            macro.parameters.clear();
            size_t open = header.find('(');
            if (open != std::string::npos) {
                // If ')' is absent, the rest of the header counts as parameters.
                size_t close = header.find(')', open);
                macro.parameters = header.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                                        : close - open - 1);
                shader_strip_blanks(macro.parameters);
            }
            body_start = i + 1;
        } else if (text[i] == '}' && depth > 0) {
            if (--depth > 0) continue;
            macro.body = text.substr(body_start, i - body_start);
            // Macro bodies are kept with one statement a line, so the separators become line feeds
            // before storing.
            for (char& c : macro.body)
                if (c == ';') c = '\n';
            macros.push_back(macro);
            start = i + 1;
        }
    }
}

// Shared loop of the two block readers. Each piece is stripped before the section test, so blanks
// before '[' do not hide a section name. The end of the text ends the block just as a new section
// does.
static bool read_statements(const std::string& text, size_t& pos, bool by_line, std::string& joined) {
    std::string piece;
    for (;;) {
        size_t before = pos;
        bool more = by_line ? shader_read_until(text, pos, '\n', piece) : shader_next_statement(text, pos, piece);
        if (!more) break;
        shader_strip_blanks(piece);
        if (starts_section(piece)) {
            // Put the position back before the section name.
            pos = before;
            while (pos < text.size() && text[pos] != '[') pos++;
            break;
        }
        if (by_line && piece.empty()) continue;
        joined += piece;
        joined += ';';
    }
    return true;
}

bool shader_read_block(const std::string& text, size_t& pos, std::string& block, std::string& error) {
    std::string joined;
    read_statements(text, pos, false, joined);
    return shader_rewrite_if_else(joined, block, error);
}

// Pieces end at line feeds here instead of at statement ends, so a section name is recognised only
// at the start of a line.
bool shader_read_macro_block(const std::string& text, size_t& pos, std::string& block, std::string& error) {
    std::string joined;
    read_statements(text, pos, true, joined);
    return shader_rewrite_if_else(joined, block, error);
}

// Lists only what the application has to supply. Registers with a fixed value are skipped, as are
// unnamed ones, such as rows 2 to 4 of a matrix. It must run after the built-in constants have
// received their values, or they would be listed too.
void ShaderScriptCompiler::write_declarations() {
    for (int i = 0; i < texture_count; i++) output.push_back("TEXTURE " + texture_names[i] + ";");
    static const char* const KEYWORDS[4] = {"", "MATRIX", "VECTOR", "DWORD"};
    for (int i = 0; i < register_count; i++) {
        if (constant_names[i].empty() || !constant_values[i].empty()) continue;
        int type = constant_kinds[i] & 0xFFFF;
        if (type >= 1 && type <= 3) output.push_back(std::string(KEYWORDS[type]) + " " + constant_names[i] + ";");
    }
}

// Writes one pass: the vertex blocks in index order, then the optional pixel block. A null entry
// in blocks means the pass has no such block. After a refusal it still closes what it opened, and
// compile then cuts the text away.
void ShaderScriptCompiler::compile_pass(int technique, int pass, uint32_t vertex_flags, uint32_t flags,
                                        const std::string* blocks[SHADER_BLOCKS]) {
    reset_symbols();
    uint32_t presence = 0;
    for (int k = 0; k < 8; k++)
        if (blocks[k]) presence |= BLOCK_PRESENCE[k];
    // Vertex format bits and compile flags share one word; their values do not overlap. Only the
    // declaration flag is taken over from the caller, and the target bits are added below.
    uint32_t shader_flags = vertex_flags | (flags & SHADER_D3D9_DECLARATIONS);
    if (target == TARGET_EFFECT) {
        output.push_back("");
        open_pass(pass);
        write_render_states(technique, pass);
        shader_flags |= SHADER_EFFECT_TEXT;
    }
    if (target == TARGET_ARB) shader_flags |= SHADER_ARB_TEXT;
    if (target == TARGET_SOFTWARE) {
        // The software array owns the program; current_program only borrows it and moves on with
        // each pass.
        software[pass] = std::make_unique<SoftwareVertexProgram>();
        current_program = software[pass].get();
        software_blocks[pass] = presence;
        for (int i = 0; i < register_count; i++) {
            int type = constant_kinds[i] & 0xFFFF;
            const float* v = constant_floats[i];
            // Fixed constants are loaded with their floats, and vectors without a value start at
            // zero. Matrices and DWORDs are not set here.
            if (!constant_values[i].empty()) current_program->set_constant(i, v[0], v[1], v[2], v[3]);
            else if (type == PARAM_VECTOR && !constant_names[i].empty()) current_program->set_constant(i, 0, 0, 0, 0);
        }
    }
    write_vertex_shader(pass, shader_flags, presence);
    // ARB code goes to a list of its own per pass, as the TEMP lines can be counted only once the
    // code is compiled.
    std::vector<std::string>& code = target == TARGET_ARB ? arb_code[pass] : output;
    pixel_mode = false;
    if (target == TARGET_ARB) named_temps = max_temps = 0;
    for (int k = 0; k < 8 && !refused; k++)
        if (blocks[k]) compile_block(*blocks[k], code);
    if (target == TARGET_EFFECT) close_vertex_shader();
    if (target == TARGET_ARB) {
        // The count in use at the end may exceed the recorded peak, so the larger one decides.
        // With 3, the temporaries r0 to r2 are declared.
        if (max_temps < named_temps) max_temps = named_temps;
        for (int r = 0; r < max_temps; r++) arb_temps[pass].push_back(shader_numbered("TEMP r", r) + ";");
        arb_temps[pass].push_back("");
    }
    // The software target has no pixel stage, so its "[SHADER]" block is left out. Symbols are
    // reset again because names bound in the vertex shader do not carry over.
    if (blocks[SHADER_BLOCK] && target != TARGET_SOFTWARE && !refused) {
        pixel_mode = true;
        reset_symbols();
        if (target == TARGET_EFFECT) {
            write_pixel_shader(pass, shader_flags, presence);
            compile_block(*blocks[SHADER_BLOCK], output);
            close_pixel_shader();
        } else {
            compile_block(*blocks[SHADER_BLOCK], arb_fragment[pass]);
            for (int r = 0; r < named_temps; r++) arb_fragment[pass].push_back(shader_numbered("TEMP r", r));
        }
        pixel_mode = false;
    }
    if (target == TARGET_EFFECT) close_pass();
}

// Works in two stages: the whole script is read into block texts, declarations and render states,
// then the first usable technique is written. Registers, textures, macros and output are not
// cleared at the start, so a second script needs reset first. A render-state failure gives 0 but
// still writes the technique; a refusal gives 0 and removes it.
int ShaderScriptCompiler::compile(const std::string& script, uint32_t flags) {
    // The tests are not exclusive, so the last match wins: software over ARB over effect. With
    // none of the three flags the target stays as it was.
    if (flags & SHADER_EFFECT_TEXT) target = TARGET_EFFECT;
    if (flags & SHADER_ARB_TEXT) target = TARGET_ARB;
    if (flags & SHADER_SOFTWARE) target = TARGET_SOFTWARE;
    int result = 1;
    int technique_count = 0;
    int current_pass = 0;
    pixel_constant_count = 0;
    refused = false;
    refusal.clear();
    uint32_t requirements[SHADER_TECHNIQUES] = {};
    int pass_counts[SHADER_TECHNIQUES] = {};
    // Block texts of the compile; an inherited block refers to its owner's text.
    std::string block_texts[SHADER_TECHNIQUES][SHADER_PASSES][SHADER_BLOCKS];
    bool has_block[SHADER_TECHNIQUES][SHADER_PASSES][SHADER_BLOCKS] = {};
    uint32_t vertex_flags = 0;
    bool states_failed = false;

    size_t pos = 0;
    std::string token;
    while (!refused && shader_next_token(script, pos, token)) {
        // Sections ahead of the first "[TECHNIQUE]" go to index 0, the same index that technique
        // will use, so they become part of it.
        int technique = technique_count > 0 ? technique_count - 1 : 0;
        // Passes are counted when the token after "[PASSn]" is read. After "[PASS2]" the count
        // becomes 3 even if passes 0 and 1 were not named.
        if (pass_counts[technique] < current_pass + 1) pass_counts[technique] = current_pass + 1;
        shader_strip_blanks(token);
        shader_to_upper(token);
        if (!starts_section(token)) continue;
        if (token == "[TECHNIQUE]") {
            if (technique_count >= SHADER_TECHNIQUES) {
                refuse("more than 4 techniques");
                break;
            }
            technique_count++;
            requirements[technique_count - 1] = 0;
            current_pass = 0;
            std::string word;
            // Remembers where each word began, so that a section name ending the list can be
            // handed back to the outer loop.
            for (size_t before = pos; shader_next_token(script, pos, word); before = pos) {
                shader_strip_blanks(word);
                shader_to_upper(word);
                if (starts_section(word)) {
                    pos = before;
                    break;
                }
                // These bits are local to this function and are compared with the SHADER_CAP flags
                // when a technique is chosen. Other words are ignored.
                if (word == "DOT3") requirements[technique_count - 1] |= 1;
                if (word == "MULTITEXTURE") requirements[technique_count - 1] |= 2;
                if (word == "SHADERS") requirements[technique_count - 1] |= 4;
            }
            continue;
        }
        // "[PASS0]" to "[PASS3]"; any other pass number names nothing and is skipped.
        if (token.size() == 7 && token.compare(0, 5, "[PASS") == 0 && token[6] == ']' && token[5] >= '0' &&
            token[5] < '0' + SHADER_PASSES) {
            current_pass = token[5] - '0';
            continue;
        }
        if (token == "[VERTEXFORMAT]" || token == "[DEFINES]") {
            bool defines = token == "[DEFINES]";
            // A later "[VERTEXFORMAT]" replaces an earlier one, and the result applies to
            // whichever technique is chosen.
            if (!defines) vertex_flags = 0;
            std::string word;
            for (size_t before = pos; !refused && shader_next_token(script, pos, word); before = pos) {
                if (!defines) shader_strip_blanks(word);
                shader_to_upper(word);
                if (starts_section(word)) {
                    pos = before;
                    break;
                }
                if (!defines) {
                    for (const auto& v : VERTEX_WORDS)
                        if (word == v.word) vertex_flags |= v.bit;
                    continue;
                }
                if (word == "MATRIX" || word == "VECTOR" || word == "DWORD" || word == "CONST" ||
                    word == "PSCONST" || word == "TEXTURE") {
                    std::string rest;
                    // A keyword with nothing after it is passed on with empty text, which
                    // declare_from_text refuses for each of the six keywords.
                    if (!shader_next_statement(script, pos, rest)) rest.clear();
                    shader_strip_blanks(rest);
                    declare_from_text(word, rest);
                }
            }
            continue;
        }
        int block = -1;
        for (int k = 0; k < SHADER_BLOCKS; k++)
            if (token == BLOCK_NAMES[k]) block = k;
        if (block >= 0) {
            std::string text, error;
            if (!shader_read_block(script, pos, text, error)) {
                refuse(error);
                break;
            }
            // A block repeated within the same pass replaces the earlier text.
            block_texts[technique][current_pass][block] = text;
            has_block[technique][current_pass][block] = true;
            continue;
        }
        if (token == "[MACROS]") {
            std::string text, error;
            if (!shader_read_macro_block(script, pos, text, error)) {
                refuse(error);
                break;
            }
            define_macros(text);
            continue;
        }
        if (token == "[RENDER_STATE]") {
            shader_reset_render_state_block(work_block);
            // The parser gets only the textures declared so far, so "[DEFINES]" has to come before
            // the render states that use them.
            std::vector<std::string> names(texture_names, texture_names + texture_count);
            std::string error;
            int ok = shader_parse_render_states(script, pos, names, work_block, error);
            if (!error.empty()) render_state_error = error;
            // The failure is sticky: after one bad section, later ones are still parsed, to move
            // past them, but no longer stored.
            if (ok && !states_failed) {
                render_states[technique][current_pass] = work_block;
            } else {
                states_failed = true;
                result = 0;
            }
        }
    }

    // Declared after the script's own names, so those start at register 0. The five vectors leave
    // a script 123 of the 128 registers.
    for (int i = 0; i < 5 && !refused; i++) {
        if (!declare(BUILTIN_CONSTANTS[i].name, PARAM_VECTOR)) break;
        bool effect = target == TARGET_EFFECT;
        int reg = set_constant_value(BUILTIN_CONSTANTS[i].name, value_text(BUILTIN_CONSTANTS[i].value, effect, true));
        if (!effect) std::memcpy(constant_floats[reg], BUILTIN_CONSTANTS[i].value, sizeof(float) * 4);
    }
    // The software target uses the same predefined names as the effect text.
    map_predefined_names(target == TARGET_ARB ? SHADER_ARB_TEXT : SHADER_EFFECT_TEXT);
    if (target == TARGET_EFFECT) write_declarations();
    if (target == TARGET_ARB) write_arb_declarations();

    // Techniques are tried in script order and the first whose needs the flags cover wins, so a
    // script should list its most demanding one first. If none fits, no technique is written, but
    // the result is not changed.
    int chosen = -1;
    for (int t = 0; t < technique_count && chosen < 0 && !refused; t++) {
        bool ok = true;
        if ((requirements[t] & 1) && !(flags & SHADER_CAP_DOT3)) ok = false;
        if ((requirements[t] & 2) && !(flags & SHADER_CAP_MULTITEXTURE)) ok = false;
        if ((requirements[t] & 4) && !(flags & SHADER_CAP_SHADERS)) ok = false;
        if (ok) chosen = t;
    }
    // Marks the end of the declarations, the point to which a refusal cuts the output back.
    size_t technique_start = output.size();
    if (chosen >= 0) {
        if (target == TARGET_EFFECT) {
            output.push_back("");
            output.push_back("TECHNIQUE T0");
            output.push_back("{");
        }
        // A pass without its own vertex block takes the pointer of the pass before, so a
        // "[POSITION]" given in pass 0 reaches pass 2 through pass 1. "[SHADER]" is not inherited.
        // The pointers refer to block_texts and are valid only during this call.
        const std::string* blocks[SHADER_PASSES][SHADER_BLOCKS] = {};
        for (int p = 0; p < pass_counts[chosen]; p++)
            for (int k = 0; k < SHADER_BLOCKS; k++) {
                if (has_block[chosen][p][k]) blocks[p][k] = &block_texts[chosen][p][k];
                else if (p > 0 && k < 8) blocks[p][k] = blocks[p - 1][k];
            }
        if (target == TARGET_ARB) arb_pass_count = pass_counts[chosen];
        for (int p = 0; p < pass_counts[chosen] && !refused; p++)
            compile_pass(chosen, p, vertex_flags, flags, blocks[p]);
        if (target == TARGET_EFFECT) output.push_back("}");
    }
    if (target == TARGET_ARB) arb_declarations.push_back("");
    if (refused) {
        // A refused script keeps its declarations and gets no technique.
        output.resize(technique_start);
        // All passes are cleared, since those before the refused one may already be complete.
        for (int p = 0; p < SHADER_PASSES; p++) {
            arb_code[p].clear();
            arb_fragment[p].clear();
            arb_temps[p].clear();
            software[p].reset();
        }
        arb_pass_count = 0;
        // The program it pointed to has just been destroyed with the software array.
        current_program = nullptr;
        result = 0;
    }
    if (target == TARGET_EFFECT) output.push_back("");
    return result;
}
