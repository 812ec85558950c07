// The effect text writer: pass headers, render states, shader headers and the
// indented join of the lines.
#include <cstdio>

#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

// Each row pairs the lower-case mnemonic of the effect text with the upper-case ARB one. put
// indexes it directly by ShaderOpcode, so the row order must follow that enum and the CODES list
// in put. The spellings are not always the same word: row 11 is "exp" against "EX2", while "expp"
// in row 13 becomes "EXP".
const char* const OPCODE_PAIR_TABLE[17][2] = {
    {"mul", "MUL"}, {"dp3", "DP3"}, {"dp4", "DP4"}, {"rsq", "RSQ"}, {"rcp", "RCP"}, {"add", "ADD"},
    {"sub", "SUB"}, {"max", "MAX"}, {"min", "MIN"}, {"mov", "MOV"}, {"sge", "SGE"}, {"exp", "EX2"},
    {"log", "LG2"}, {"expp", "EXP"}, {"mad", "MAD"}, {"slt", "SLT"}, {"lit", "LIT"},
};

// In pixel mode the line count skips texture loads: a text that holds "texld" anywhere is appended
// but not counted. A line pushed to a list directly bypasses the count.
void ShaderScriptCompiler::emit(std::vector<std::string>& list, const std::string& text) {
    list.push_back(text);
    if (pixel_mode && text.find("texld") == std::string::npos) pixel_instruction_count++;
}

void ShaderScriptCompiler::line(const std::string& text) { emit(*current_list, text); }

// Builds one instruction from its operands and sends it on by target. For row 0 with "r0", "v0"
// and "c1" the text is "mul r0,v0,c1", or "MUL r0,v0,c1" for ARB. Empty b and c are left out with
// their commas, so operands must be filled from the left.
void ShaderScriptCompiler::put(ShaderOpcode op, const std::string& d, const std::string& a, const std::string& b,
                               const std::string& c) {
    if (target == TARGET_SOFTWARE) {
        // Maps an opcode row to its index in SOFTWARE_OP_TABLE: row 0 (mul) gives 3, row 9 (mov)
        // gives 0, row 16 (lit) gives 24. The rows with -1 (dp4, expp, mad) have no entry there
        // and record nothing. A change in either table has to be repeated here.
        static const int CODES[17] = {3, 13, -1, 5, 4, 1, 2, 11, 12, 0, 6, 20, 21, -1, -1, 7, 24};
        if (CODES[op] >= 0) record(CODES[op], d, a, b);
        return;
    }
    std::string text = std::string(OPCODE_PAIR_TABLE[op][target == TARGET_ARB ? 1 : 0]) + " " + d + "," + a;
    if (!b.empty()) text += "," + b;
    if (!c.empty()) text += "," + c;
    line(text);
}

void ShaderScriptCompiler::record(int operation, const std::string& d, const std::string& a, const std::string& b) {
    // With no program selected the operation is dropped silently and counts as no error.
    if (!current_program) return;
    // The program returns false for a full list or a code outside its table. Codes that come from
    // put lie within 0 to 24, so on that path false means a full list.
    if (!current_program->record(operation, d, a, b)) refuse("more than 128 software operations");
}

// Hands out scratch registers by counting scratch_temp upward; nothing is given back here, so a
// caller frees them by setting scratch_temp back.
int ShaderScriptCompiler::alloc_temp() {
    int n = scratch_temp++;
    // While "ifelse" holds r11 in this scope no scratch value may take it.
    if (n == SHADER_IFELSE_REGISTER && ifelse_bound_) n = scratch_temp++;
    // max_temps is a high-water mark of registers used, held at 12. When scratch_temp goes from 3
    // to 4 and the mark was 3, it becomes 4; a later, lower scratch_temp does not reduce it.
    if (max_temps < scratch_temp) max_temps = scratch_temp > 12 ? 12 : scratch_temp;
    return n;
}

// Starts a new naming scope. Clearing ifelse_bound_ lets alloc_temp give out the reserved register
// again.
void ShaderScriptCompiler::reset_symbols() {
    symbols.clear();
    named_temps = 0;
    ifelse_bound_ = false;
}

// Leaves its result in found_register and found_register_count, which the next successful lookup
// overwrites, so read them at once. On failure both keep their old values. An empty name never
// matches, which keeps unnamed slots from being found.
bool ShaderScriptCompiler::find_constant(const std::string& name) {
    static const int TYPE_REGISTERS[4] = {0, 4, 1, 1};
    int found = -1;
    // The loop runs to the end on purpose of the result: when a name occurs twice, the higher
    // register wins.
    for (int i = 0; i < register_count; i++)
        if (constant_names[i] == name && !name.empty()) found = i;
    if (found < 0) return false;
    found_register = found;
    // Kind 1 spans four registers, kinds 2 and 3 one, kind 0 none. The mask keeps the index inside
    // the four entries whatever the stored kind is.
    found_register_count = TYPE_REGISTERS[constant_kinds[found] & 3];
    return true;
}

// Writes the same found_register as find_constant, here as an index into the pixel constants. A
// caller must know which of the two lookups ran last.
bool ShaderScriptCompiler::find_pixel_constant(const std::string& name) {
    int found = -1;
    for (int i = 0; i < pixel_constant_count; i++)
        if (pixel_constant_names[i] == name) found = i;
    if (found < 0) return false;
    found_register = found;
    found_register_count = 1;
    return true;
}

// Returns the last pair with this name, so a later add_input_name overrides an earlier one. The
// pointer goes into the vector and is valid only until names are added or cleared.
const ShaderNamePair* ShaderScriptCompiler::find_input_name(const std::string& name) const {
    const ShaderNamePair* found = nullptr;
    for (const ShaderNamePair& pair : input_names)
        if (name == pair.name) found = &pair;
    return found;
}

const ShaderNamePair* ShaderScriptCompiler::find_output_name(const std::string& name) const {
    const ShaderNamePair* found = nullptr;
    for (const ShaderNamePair& pair : output_names)
        if (name == pair.name) found = &pair;
    return found;
}

// Gives a declared constant a literal value and returns its register, or -1 when the name is
// unknown. write_vertex_shader then prints the value in braces in place of the name.
int ShaderScriptCompiler::set_constant_value(const std::string& name, const std::string& value) {
    if (!find_constant(name)) return -1;
    constant_values[found_register] = value;
    return found_register;
}

void ShaderScriptCompiler::declare_pixel_constant(const std::string& name) {
    // Declarations past the limit are ignored without a message; a later lookup of such a name
    // fails unless an earlier slot holds it.
    if (pixel_constant_count >= SHADER_PIXEL_CONSTANTS) return;
    pixel_constant_names[pixel_constant_count++] = name;
}

// The index returned is also the number in the "def" line that write_pixel_shader prints for this
// value.
int ShaderScriptCompiler::set_pixel_constant_value(const std::string& name, const std::string& value) {
    if (!find_pixel_constant(name)) return -1;
    pixel_constant_values[found_register] = value;
    return found_register;
}

void ShaderScriptCompiler::add_input_name(const char* name, const char* register_text) {
    input_names.push_back({name, register_text});
}

void ShaderScriptCompiler::add_output_name(const char* name, const char* register_text) {
    output_names.push_back({name, register_text});
}

// Rebuilds both name tables for one target, dropping names added before. Call it before code that
// uses the names is compiled, and again when the target changes.
void ShaderScriptCompiler::map_predefined_names(uint32_t target_bits) {
    input_names.clear();
    output_names.clear();
    if (target_bits & SHADER_ARB_TEXT) {
        static const char* const INPUTS[] = {"iPos",      "iNorm",     "iPos2",     "iNorm2",   "iDiffuse", "iSpecular",
                                             "iTexture0", "iTexture1", "iTexture2", "iWeights", "iWIndices"};
        // In ARB text these names stand for themselves, because write_vertex_shader declares them
        // with ATTRIB and OUTPUT lines.
        for (const char* name : INPUTS) add_input_name(name, name);
        add_input_name("Address", "A0.x");
        static const char* const OUTPUTS[] = {"oPos",      "oDiffuse",  "oSpecular", "oTexture0",
                                              "oTexture1", "oTexture2", "oTexture3", "oTexture4"};
        for (const char* name : OUTPUTS) add_output_name(name, name);
        // These are pixel shader inputs, yet they sit in the output table: a pixel shader reads
        // what the vertex shader wrote.
        static const char* const TEXCOORDS[5][2] = {
            {"Tex0", "fragment.texcoord[0]"}, {"Tex1", "fragment.texcoord[1]"}, {"Tex2", "fragment.texcoord[2]"},
            {"Tex3", "fragment.texcoord[3]"}, {"Tex4", "fragment.texcoord[4]"}};
        for (const auto& pair : TEXCOORDS) add_output_name(pair[0], pair[1]);
        add_output_name("Diffuse", "fragment.color");
        add_output_name("Specular", "fragment.color.secondary");
        return;
    }
    // iPos2 and iWeights share v1. That works because morphing and blending take separate branches
    // in write_vertex_shader, whose declarations must keep to these same registers.
    static const ShaderNamePair INPUTS[12] = {
        {"iPos", "v0"},      {"iPos2", "v1"},     {"iWeights", "v1"},  {"iWIndices", "v2"},
        {"iNorm", "v3"},     {"iNorm2", "v4"},    {"iDiffuse", "v5"},  {"iSpecular", "v6"},
        {"iTexture0", "v7"}, {"iTexture1", "v8"}, {"iTexture2", "v9"}, {"Address", "a0.x"}};
    static const ShaderNamePair OUTPUTS[15] = {
        {"oPos", "oPos"},     {"oDiffuse", "oD0"},  {"oSpecular", "oD1"}, {"oTexture0", "oT0"}, {"oTexture1", "oT1"},
        {"oTexture2", "oT2"}, {"oTexture3", "oT3"}, {"oTexture4", "oT4"}, {"Diffuse", "v0"},    {"Specular", "v1"},
        {"Tex0", "t0"},       {"Tex1", "t1"},       {"Tex2", "t2"},       {"Tex3", "t3"},       {"Tex4", "t4"}};
    for (const ShaderNamePair& pair : INPUTS) add_input_name(pair.name, pair.register_text);
    for (const ShaderNamePair& pair : OUTPUTS) add_output_name(pair.name, pair.register_text);
}

// Tells whether a destination names a declared constant, after removing a leading "-" or "1-" and
// the component suffix: "-glow.xyz" is looked up as "glow". On a match it also changes
// found_register, through find_constant.
int ShaderScriptCompiler::is_declared_destination(const std::string& destination) {
    std::string name = destination;
    if (name.compare(0, 1, "-") == 0) name = name.substr(1);
    else if (name.compare(0, 2, "1-") == 0) name = name.substr(2);
    // An indexed text is looked up whole, since a '.' in it may belong to the index and not to a
    // suffix.
    if (name.find('[') == std::string::npos) name = name.substr(0, name.find('.'));
    return find_constant(name) ? 1 : 0;
}

// The brace goes on a line of its own because fetch_text indents only by a line's first character.
void ShaderScriptCompiler::open_pass(int pass) {
    output.push_back(shader_numbered("PASS P", pass));
    output.push_back("{");
}

// Writes the states of one pass in a fixed order: textures, plain states, stencil lines, then
// render target lines. Both indices must be in range, as they are used unchecked.
void ShaderScriptCompiler::write_render_states(int technique, int pass) {
    work_block = render_states[technique][pass];
    for (int n = 0; n < STATE_TEXTURE_SLOTS; n++) {
        int name = work_block.textures[n];
        // A slot holds an index into texture_names; a negative or too large one counts as no
        // texture and gives no line.
        if (name >= 0 && name < texture_count)
            output.push_back(shader_numbered("Texture[", n) + "] = <" + texture_names[name] + ">;");
    }
    for (int slot = 0; slot <= 60; slot++) {
        int value = work_block.values[slot];
        if (value == STATE_NOT_SET) continue;
        const char* state = shader_state_effect_name(shader_state_name_by_slot(slot));
        std::string text = shader_state_value_text(value);
        // Values below 256 are printed as they are; those from 256 up stand for words and are
        // translated. The null test matters because a std::string cannot be built from a null
        // pointer.
        if (value >= 256) {
            const char* word = shader_value_effect_word(text);
            text = word ? word : "";
        }
        output.push_back(std::string(state) + " = " + text + ";");
    }
    static const char* const MASKS[] = {"StencilRef = 0x1;", "StencilMask = 0xffffffff;",
                                        "StencilWriteMask = 0xffffffff;"};
    const char* pass_op = nullptr;
    // One slot drives this switch and the COMPARES loop below. Values 535 to 537 give the masks
    // with a counting or replacing pass operation, 538 to 544 give a comparison, so one value
    // never triggers both.
    switch (work_block.values[STATE_SLOT_STENCIL]) {
    case 535: pass_op = "StencilPass = Incr;"; break;
    case 536: pass_op = "StencilPass = Decr;"; break;
    case 537: pass_op = "StencilPass = Replace;"; break;
    default: break;
    }
    if (pass_op) {
        for (const char* m : MASKS) output.push_back(m);
        output.push_back(pass_op);
    }
    static const struct {
        int value;
        const char* ref;
        const char* func;
    } COMPARES[] = {{538, "0x0", "Equal"},    {539, "0x1", "Equal"},     {540, "0x1", "Always"},
                    {541, "0x1", "NotEqual"}, {542, "0x0", "NotEqual"},  {543, "0x1", "LessEqual"},
                    {544, "0x1", "GreaterEqual"}};
    // Value 541, for example, gives StencilRef = 0x1, StencilFunc = NotEqual and StencilPass =
    // Replace.
    for (const auto& c : COMPARES) {
        if (work_block.values[STATE_SLOT_STENCIL] != c.value) continue;
        output.push_back(std::string("StencilRef = ") + c.ref + ";");
        output.push_back(std::string("StencilFunc = ") + c.func + ";");
        output.push_back("StencilPass = Replace;");
    }
    // Source times zero plus destination times one leaves the colour buffer as it was, so the
    // modes that use these lines draw into stencil or depth only.
    static const char* const BLEND_ZERO_ONE[] = {"AlphaBlendEnable = True;", "SrcBlend = Zero;", "DestBlend = One;"};
    switch (work_block.values[STATE_SLOT_RENDERTARGET]) {
    case 530:
    case 533:
        for (const char* l : BLEND_ZERO_ONE) output.push_back(l);
        output.push_back("StencilFunc = Always;");
        // The one difference between modes 530 and 533: on a failed depth test 530 keeps the
        // stencil value and 533 replaces it.
        output.push_back(work_block.values[STATE_SLOT_RENDERTARGET] == 530 ? "StencilZFail = Keep;"
                                                                            : "StencilZFail = Replace;");
        output.push_back("StencilFail = Keep;");
        output.push_back("StencilEnable = True;");
        output.push_back("ShadeMode = Flat;");
        break;
    case 531:
        output.push_back("StencilEnable = False;");
        output.push_back("ShadeMode = Gouraud;");
        break;
    case 532:
        output.push_back("StencilEnable = True;");
        output.push_back("StencilZFail = Keep;");
        output.push_back("StencilFail = Keep;");
        output.push_back("ShadeMode = Gouraud;");
        break;
    case 534:
        for (const char* l : BLEND_ZERO_ONE) output.push_back(l);
        output.push_back("ZWriteEnable = True;");
        break;
    default: break;
    }
    output.push_back("");
}

// Writes the declarations that precede the vertex code. ARB lines go to arb_code for this pass,
// effect lines to output, and with neither flag nothing is written. Effect text is left inside an
// open asm block, so the instructions must follow and then close_vertex_shader.
void ShaderScriptCompiler::write_vertex_shader(int pass, uint32_t flags, uint32_t presence) {
    // Restarts the high-water mark of alloc_temp, so that it measures this shader alone.
    max_temps = 0;
    bool morph = (flags & VERTEX_MORPH) != 0;
    if (flags & SHADER_ARB_TEXT) {
        std::vector<std::string>& code = arb_code[pass];
        // A morph shader has a fixed layout and ignores the other vertex flags. It reuses
        // attributes 1 and 3, which the other branch gives to the weights and the diffuse colour.
        if (morph) {
            for (const char* l : {"ATTRIB iPos = vertex.attrib[0]", "ATTRIB iPos2 = vertex.attrib[1]",
                                  "ATTRIB iNorm = vertex.attrib[2]", "ATTRIB iNorm2 = vertex.attrib[3]",
                                  "ATTRIB iTexture0 = vertex.attrib[8]"})
                code.push_back(l);
        } else {
            if (flags & VERTEX_XYZ) code.push_back("ATTRIB iPos = vertex.attrib[0]");
            if (flags & VERTEX_BLEND) {
                code.push_back("ATTRIB iWeights = vertex.attrib[1]");
                code.push_back("ATTRIB iWIndices = vertex.attrib[6]");
            }
            if (flags & VERTEX_NORMAL) code.push_back("ATTRIB iNorm = vertex.attrib[2]");
            if (flags & VERTEX_DIFFUSE) code.push_back("ATTRIB iDiffuse = vertex.attrib[3]");
            if (flags & VERTEX_SPECULAR) code.push_back("ATTRIB iSpecular = vertex.attrib[4]");
            if (flags & VERTEX_TEX0) code.push_back("ATTRIB iTexture0 = vertex.attrib[8]");
            if (flags & VERTEX_TEX1) code.push_back("ATTRIB iTexture1 = vertex.attrib[9]");
            if (flags & VERTEX_TEX2) code.push_back("ATTRIB iTexture2 = vertex.attrib[10]");
        }
        code.push_back("");
        // Only outputs marked in presence are declared. Bit 0x4 is the position, 0x10 and 0x20 the
        // two colours, and 0x40 shifted by k texture coordinate k, so oTexture4 needs 0x400.
        if (presence & 0x4) code.push_back("OUTPUT oPos = result.position");
        if (presence & 0x10)
            code.push_back(presence & 0x20 ? "OUTPUT oDiffuse = result.color.primary" : "OUTPUT oDiffuse = result.color");
        if (presence & 0x20) code.push_back("OUTPUT oSpecular = result.color.secondary");
        for (int k = 0; k < 5; k++)
            if (presence & (0x40u << k))
                code.push_back(shader_numbered("OUTPUT oTexture", k) + shader_numbered(" = result.texcoord[", k) + "]");
        code.push_back("");
        code.push_back("ADDRESS A0");
        code.push_back("");
        return;
    }
    if (!(flags & SHADER_EFFECT_TEXT)) return;
    static const int TYPE_REGISTERS[4] = {0, 4, 1, 1};
    output.push_back("");
    // The index is the register number. A kind 1 constant named "M" at register 8 gives
    // "VertexShaderConstant4[8] = <M>;". Slots without a name are skipped but still count.
    for (int i = 0; i < register_count && i < SHADER_EFFECT_REGISTERS; i++) {
        if (constant_names[i].empty()) continue;
        std::string head = shader_numbered("VertexShaderConstant", TYPE_REGISTERS[constant_kinds[i] & 3]) + "[" +
                           std::to_string(i) + "] = ";
        if (!constant_values[i].empty()) output.push_back(head + "{ " + constant_values[i] + " };");
        else output.push_back(head + "<" + constant_names[i] + ">;");
    }
    output.push_back("");
    output.push_back("VertexShader =");
    output.push_back("decl");
    output.push_back("{");
    // The vertex layout is written in one of two places: inside the decl block, or, with this
    // flag, as dcl_ lines after the version line, which leaves the decl block empty.
    bool d3d9 = (flags & SHADER_D3D9_DECLARATIONS) != 0;
    if (!d3d9) {
        if (morph) {
            // The two shapes of a morph come from separate streams, and the order of the lines
            // within a stream gives the layout of its vertices.
            for (const char* l : {"stream 0;", "float v0[3];", "float v3[3];", "float v7[2];", "stream 1;",
                                  "float v1[3];", "float v4[3];", "float v8[2];"})
                output.push_back(l);
        } else {
            if (flags & VERTEX_XYZ) output.push_back("float v0[3];");
            if (flags & VERTEX_BLEND) {
                output.push_back("float v1[4];");
                output.push_back("ubyte v2[4];");
            }
            if (flags & VERTEX_NORMAL) output.push_back("float v3[3];");
            if (flags & VERTEX_DIFFUSE) output.push_back("d3dcolor v5[1];");
            if (flags & VERTEX_SPECULAR) output.push_back("d3dcolor v6[1];");
            if (flags & VERTEX_TEX0) output.push_back("float v7[2];");
            if (flags & VERTEX_TEX1) output.push_back("float v8[2];");
            if (flags & VERTEX_TEX2) output.push_back("float v9[2];");
        }
    }
    output.push_back("}");
    output.push_back("asm");
    output.push_back("{");
    output.push_back("vs.1.1");
    if (!d3d9) return;
    if (morph) {
        for (const char* l : {"dcl_position0 v0", "dcl_position1 v1", "dcl_normal0 v3", "dcl_normal1 v4",
                              "dcl_texcoord v7"})
            output.push_back(l);
        return;
    }
    if (flags & VERTEX_XYZ) output.push_back("dcl_position v0");
    if (flags & VERTEX_BLEND) {
        output.push_back("dcl_blendweight v1");
        output.push_back("dcl_blendindices v2");
    }
    if (flags & VERTEX_NORMAL) output.push_back("dcl_normal v3");
    if (flags & VERTEX_DIFFUSE) output.push_back("dcl_color0 v5");
    if (flags & VERTEX_SPECULAR) output.push_back("dcl_color1 v6");
    if (flags & VERTEX_TEX0) output.push_back("dcl_texcoord0 v7");
    if (flags & VERTEX_TEX1) output.push_back("dcl_texcoord1 v8");
    if (flags & VERTEX_TEX2) output.push_back("dcl_texcoord2 v9");
}

// Ends the asm block that write_vertex_shader opened. The leading '}' makes fetch_text step back
// one level.
void ShaderScriptCompiler::close_vertex_shader() {
    output.push_back("};");
    output.push_back("");
}

void ShaderScriptCompiler::write_pixel_shader(int, uint32_t flags, uint32_t) {
    max_temps = 0;
    if (flags & SHADER_EFFECT_TEXT) {
        for (const char* l : {"PixelShader =", "asm", "{", "ps.1.4", ""}) output.push_back(l);
    }
    // The order matters: symbols are cleared before "Out" is compiled, and scratch_temp starts at
    // named_temps only afterwards, so scratch registers lie above any that were named by then.
    reset_symbols();
    compile_operand("Out");
    scratch_temp = named_temps;
    phase_written = 0;
    if (!(flags & SHADER_EFFECT_TEXT)) return;
    // A constant needs both a name and a value to get a line. Slot 2 with the value "0,0,0,1"
    // gives "def  c2, 0,0,0,1".
    for (int i = 0; i < SHADER_PIXEL_CONSTANTS; i++)
        if (!pixel_constant_names[i].empty() && !pixel_constant_values[i].empty())
            output.push_back(shader_numbered("def  c", i) + ", " + pixel_constant_values[i]);
    output.push_back("");
}

void ShaderScriptCompiler::close_pixel_shader() { output.push_back("};"); }

void ShaderScriptCompiler::close_pass() {
    output.push_back("");
    output.push_back("}");
}

// Joins the lines and derives the indent from braces in first position. A '}' steps back before
// its own line is written and a '{' steps in after it, so both stand level with their heading.
// Within a pass, the asm brace is indented by two and its instructions by four.
std::string ShaderScriptCompiler::fetch_text(int pass) {
    // The ARB text is put together only now, and has to come before the loop that joins the lines.
    if (target == TARGET_ARB) write_arb_text(pass);
    std::string text;
    int depth = 0;
    for (const std::string& l : output) {
        if (!l.empty() && l[0] == '}') depth -= 2;
        // The test also guards the cast: a surplus '}' makes depth negative, which would turn into
        // a huge size.
        if (depth > 0) text.append(static_cast<size_t>(depth), ' ');
        text += l;
        text += '\n';
        if (!l.empty() && l[0] == '{') depth += 2;
    }
    return text;
}

// Empties the declarations, names and generated text so that another script can be compiled with
// the same object.
void ShaderScriptCompiler::release() {
    for (std::string& t : texture_names) t.clear();
    for (int i = 0; i < SHADER_REGISTERS; i++) {
        constant_names[i].clear();
        constant_values[i].clear();
        constant_kinds[i] = 0;
    }
    for (int i = 0; i < SHADER_PIXEL_CONSTANTS; i++) {
        pixel_constant_names[i].clear();
        pixel_constant_values[i].clear();
    }
    macros.clear();
    symbols.clear();
    macro_symbols.clear();
    output.clear();
    for (int p = 0; p < SHADER_PASSES; p++) {
        arb_code[p].clear();
        arb_fragment[p].clear();
        arb_temps[p].clear();
        software[p].reset();
    }
    arb_declarations.clear();
    arb_parameters.clear();
    // Cleared together with the software programs, so that record does nothing until a program is
    // selected again.
    current_program = nullptr;
    register_count = texture_count = named_temps = pixel_constant_count = 0;
    input_names.clear();
    output_names.clear();
}
