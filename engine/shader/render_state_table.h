// Render-state names and value words of shader scripts, and the per-pass
// block of states that a "[RENDER_STATE]" section fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int STATE_SLOT_COUNT = 63;       // slots 0..62 hold state values
constexpr int STATE_TEXTURE_SLOTS = 16;    // slots 63..78 bind texture stages
constexpr int STATE_NOT_SET = 500;
constexpr int STATE_SLOT_RENDERTARGET = 61;
constexpr int STATE_SLOT_STENCIL = 62;

struct RenderStateBlock {
    int32_t values[STATE_SLOT_COUNT];
    // Stage n binds texture name number textures[n], or -1 for nothing.
    int32_t textures[STATE_TEXTURE_SLOTS];
};

struct RenderStateRow {
    const char* script_name;
    int slot;
    const char* effect_name;  // null for the preset groups
};

struct StateValueRow {
    const char* script_word;
    int id;
    const char* effect_word;  // empty for words that only the preset groups take
};

extern const RenderStateRow RENDER_STATE_TABLE[63];
extern const StateValueRow STATE_VALUE_TABLE[68];

void shader_reset_render_state_block(RenderStateBlock& block);
// Slot of an upper-case state name, or -1.
int shader_state_slot_by_name(const std::string& name);
// Script name of the row with that slot, or null.
const char* shader_state_name_by_slot(int slot);
// Effect name of a script state name, or null.
const char* shader_state_effect_name(const char* script_name);
// Id of an upper-case value word, "0Xhh" as 0..255, otherwise -1.
int shader_parse_state_value(const std::string& word);
// Script word of an id (256 and above, null when no row has it), or "0xHH".
std::string shader_state_value_text(int value, bool* found = nullptr);
// Effect word of a script value word, or null.
const char* shader_value_effect_word(const std::string& word);

// Reads "[RENDER_STATE]" pairs until a token that begins with '[' (left
// unread) or the end. Texture bindings name one of texture_names. Returns 1
// when nothing failed; otherwise 0 with the last failure in error.
int shader_parse_render_states(const std::string& text, size_t& pos, const std::vector<std::string>& texture_names,
                               RenderStateBlock& block, std::string& error);
