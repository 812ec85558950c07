#include "platform/window/sdl_key_map.h"

#include <SDL.h>

#include "platform/window/win_keys.h"

namespace {

struct ScancodeKey {
    int scancode;
    UINT vk;
};

// Keys whose code depends only on their place.
const ScancodeKey PLACED_KEYS[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},     {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},     {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},           {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},      {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},           {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},         {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},       {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_INSERT, VK_INSERT},     {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},      {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},     {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},         {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},         {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_APPS},  {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},  {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},   {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
};

// The keypad's digits and point: NumLock on, then off.
struct KeypadKey {
    int scancode;
    UINT with_numlock;
    UINT without_numlock;
};

const KeypadKey KEYPAD_KEYS[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};

// Punctuation: by the character the layout puts on the key, else by the
// key's place on a US keyboard.
struct OemKey {
    int keycode;
    int scancode;
    UINT vk;
};

const OemKey OEM_KEYS[] = {
    {';', SDL_SCANCODE_SEMICOLON, VK_OEM_1},      {'=', SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {',', SDL_SCANCODE_COMMA, VK_OEM_COMMA},      {'-', SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {'.', SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},    {'/', SDL_SCANCODE_SLASH, VK_OEM_2},
    {'`', SDL_SCANCODE_GRAVE, VK_OEM_3},          {'[', SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {'\\', SDL_SCANCODE_BACKSLASH, VK_OEM_5},     {']', SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {'\'', SDL_SCANCODE_APOSTROPHE, VK_OEM_7},    {'<', SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {-1, SDL_SCANCODE_NONUSHASH, VK_OEM_5},
};

}  // namespace

UINT window_vk_from_sdl(int scancode, int keycode, unsigned modifiers)
{
    if (keycode >= 'a' && keycode <= 'z') return 'A' + (keycode - 'a');
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return VK_F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return VK_F1 + 12 + (scancode - SDL_SCANCODE_F13);
    for (const KeypadKey& key : KEYPAD_KEYS) {
        if (key.scancode == scancode) return (modifiers & KMOD_NUM) ? key.with_numlock : key.without_numlock;
    }
    for (const ScancodeKey& key : PLACED_KEYS) {
        if (key.scancode == scancode) return key.vk;
    }
    for (const OemKey& key : OEM_KEYS) {
        if (key.keycode == keycode) return key.vk;
    }
    // A layout whose letters are not Latin still gives the Latin codes by place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    for (const OemKey& key : OEM_KEYS) {
        if (key.scancode == scancode) return key.vk;
    }
    return 0;
}
