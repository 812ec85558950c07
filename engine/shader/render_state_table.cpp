#include "engine/shader/render_state_table.h"

#include <cstdio>
#include <cstring>

#include "engine/shader/shader_text.h"

#define STAGES(script, first, effect)                                                           \
    {script "[0]", first, effect "[0]"}, {script "[1]", first + 1, effect "[1]"},                \
        {script "[2]", first + 2, effect "[2]"}, { script "[3]", first + 3, effect "[3]" }

const RenderStateRow RENDER_STATE_TABLE[63] = {
    STAGES("ALPHAOP", 0, "AlphaOp"),
    STAGES("ALPHAARG1", 4, "AlphaArg1"),
    STAGES("ALPHAARG2", 8, "AlphaArg2"),
    STAGES("COLOROP", 12, "ColorOp"),
    STAGES("COLORARG1", 16, "ColorArg1"),
    STAGES("COLORARG2", 20, "ColorArg2"),
    STAGES("TEXTURECOORDINATE", 24, "TexCoordIndex"),
    STAGES("MIP", 28, "MipFilter"),
    STAGES("MAG", 32, "MagFilter"),
    STAGES("MIN", 36, "MinFilter"),
    STAGES("ADDRESSU", 40, "AddressU"),
    STAGES("ADDRESSV", 44, "AddressV"),
    {"BLEND", 48, "AlphaBlendEnable"},
    {"SRCBLEND", 49, "SrcBlend"},
    {"DSTBLEND", 50, "DestBlend"},
    {"ZBUFFER", 51, "ZEnable"},
    {"ZBUFFERWRITE", 52, "ZWriteEnable"},
    {"ZBIAS", 53, "Zbias"},
    {"SHADEMODE", 54, "ShadeMode"},
    {"ZFUNC", 55, "ZFunc"},
    {"ALPHATEST", 56, "AlphaTestEnable"},
    {"ALPHAREF", 57, "AlphaRef"},
    {"ALPHAFUNC", 58, "AlphaFunc"},
    {"DITHER", 59, "DitherEnable"},
    {"CULL", 60, "CullMode"},
    {"RENDERTARGET", 61, nullptr},
    {"STENCIL", 62, nullptr},
};

#undef STAGES

const StateValueRow STATE_VALUE_TABLE[68] = {
    {"UNDEFINED", 500, ""},        {"MODULATE", 501, "Modulate"},   {"BUMPENVMAPPING", 567, "BumpEnvMap"},
    {"ADD", 502, "Add"},           {"DOT3", 503, "DotProduct3"},    {"DIFFUSE", 511, "Diffuse"},
    {"SPECULAR", 512, "Specular"}, {"TEXTURE", 510, "Texture"},     {"CURRENT", 513, "Current"},
    {"DISABLE", 504, "Disable"},   {"TRUE", 508, "True"},           {"FALSE", 509, "False"},
    {"ZERO", 517, "Zero"},         {"ONE", 518, "One"},             {"INVSRCALPHA", 520, "InvSrcAlpha"},
    {"SRCALPHA", 519, "SrcAlpha"}, {"INVDSTALPHA", 524, "InvDestAlpha"}, {"DSTALPHA", 523, "DestAlpha"},
    {"INVSRCCOLOR", 522, "InvSrcColor"}, {"SRCCOLOR", 521, "SrcColor"}, {"INVDSTCOLOR", 526, "invDestColor"},
    {"DSTCOLOR", 525, "DestColor"}, {"NONE", 514, "None"},          {"CW", 515, "Cw"},
    {"CCW", 516, "Ccw"},           {"ADDSIGNED", 505, "AddSigned"}, {"MODULATE2X", 506, "Modulate2x"},
    {"SUBTRACT", 507, "Subtract"}, {"TEXCOO0", 527, "0"},           {"TEXCOO1", 528, "1"},
    {"TEXCOO2", 529, "2"},         {"STENCIL", 530, ""},            {"RENDER", 531, ""},
    {"BOTH", 532, ""},             {"STENCIL_NOZTEST", 533, ""},    {"ZBUFFER", 534, ""},
    {"INCREMENT", 535, ""},        {"DECREMENT", 536, ""},          {"SET_ONE", 537, ""},
    {"EQUAL_ZERO", 538, ""},       {"EQUAL_ONE", 539, ""},          {"ALWAYS", 540, "Always"},
    {"NOT_ONE", 541, ""},          {"NOT_ZERO", 542, ""},           {"LEQUAL_ONE", 543, ""},
    {"GEQUAL_ONE", 544, ""},       {"SMOOTH", 547, "Gouraud"},      {"FLAT", 548, "Flat"},
    {"OFFSET_0", 549, "0"},        {"OFFSET_1", 550, "1"},          {"OFFSET_2", 551, "2"},
    {"OFFSET_3", 552, "3"},        {"OFFSET_4", 553, "4"},          {"OFFSET_5", 554, "5"},
    {"OFFSET_6", 555, "6"},        {"OFFSET_7", 556, "7"},          {"NEVER", 557, "Never"},
    {"LESS", 558, "Less"},         {"EQUAL", 559, "Equal"},         {"LEQUAL", 560, "LessEqual"},
    {"GREATER", 561, "Greater"},   {"NOTEQUAL", 562, "NotEqual"},   {"GEQUAL", 563, "GreaterEqual"},
    {"SELECTARG1", 564, "SelectArg1"}, {"SELECTARG2", 565, "SelectArg2"}, {"CLAMP", 568, "Clamp"},
    {"REPEAT", 569, "Wrap"},       {"LINEAR", 566, "Linear"},
};

void shader_reset_render_state_block(RenderStateBlock& block) {
    for (int32_t& v : block.values) v = STATE_NOT_SET;
    for (int32_t& t : block.textures) t = -1;
}

int shader_state_slot_by_name(const std::string& name) {
    for (const RenderStateRow& row : RENDER_STATE_TABLE)
        if (name == row.script_name) return row.slot;
    return -1;
}

const char* shader_state_name_by_slot(int slot) {
    for (const RenderStateRow& row : RENDER_STATE_TABLE)
        if (row.slot == slot) return row.script_name;
    return nullptr;
}

const char* shader_state_effect_name(const char* script_name) {
    if (!script_name) return nullptr;
    for (const RenderStateRow& row : RENDER_STATE_TABLE)
        if (std::strcmp(row.script_name, script_name) == 0) return row.effect_name;
    return nullptr;
}

static int hex_digit(char c) {
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

int shader_parse_state_value(const std::string& word) {
    for (const StateValueRow& row : STATE_VALUE_TABLE)
        if (word == row.script_word) return row.id;
    if (word.compare(0, 2, "0X") == 0) {
        int high = word.size() > 2 ? hex_digit(word[2]) : 0;
        int low = word.size() > 3 ? hex_digit(word[3]) : 0;
        return high * 16 + low;
    }
    return -1;
}

std::string shader_state_value_text(int value, bool* found) {
    if (found) *found = true;
    if (value >= 256) {
        for (const StateValueRow& row : STATE_VALUE_TABLE)
            if (row.id == value) return row.script_word;
        if (found) *found = false;
        return "";
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

const char* shader_value_effect_word(const std::string& word) {
    for (const StateValueRow& row : STATE_VALUE_TABLE)
        if (word == row.script_word) return row.effect_word;
    return nullptr;
}

int shader_parse_render_states(const std::string& text, size_t& pos, const std::vector<std::string>& texture_names,
                               RenderStateBlock& block, std::string& error) {
    int ok = 1;
    std::string token;
    for (;;) {
        size_t before = pos;
        if (!shader_next_token(text, pos, token)) break;
        shader_strip_blanks(token);
        if (!token.empty() && token[0] == '[') {
            pos = before;
            break;
        }
        shader_to_upper(token);
        if (token.find("TEXTURE[") != std::string::npos) {
            int stage = -1;
            for (int n = 0; n < STATE_TEXTURE_SLOTS && stage < 0; n++)
                if (token == shader_numbered("TEXTURE[", n) + "]") stage = n;
            if (stage < 0) {
                error = "Error: RS:'" + token + "'";
                ok = 0;
                continue;
            }
            std::string name;
            if (!shader_next_token(text, pos, name)) name.clear();
            shader_strip_blanks(name);
            int found = -1;
            for (size_t i = 0; i < texture_names.size(); i++)
                if (texture_names[i] == name) found = static_cast<int>(i);
            block.textures[stage] = found;
            if (found < 0) {
                error = "Error: RS:'" + name + "'";
                ok = 0;
            }
            continue;
        }
        int slot = shader_state_slot_by_name(token);
        if (slot < 0) continue;
        std::string word;
        if (!shader_next_token(text, pos, word)) word.clear();
        shader_strip_blanks(word);
        shader_to_upper(word);
        int value = shader_parse_state_value(word);
        if (value < 0) {
            error = "Error: RS:'" + word + "'";
            ok = 0;
            continue;
        }
        block.values[slot] = value;
    }
    return ok;
}
