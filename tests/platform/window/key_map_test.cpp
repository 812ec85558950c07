#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/window/sdl_key_map.h"
#include "platform/window/win_keys.h"

namespace {

struct KeyCase {
    const char* what;
    int scancode;
    int keycode;
    unsigned modifiers;
    UINT expected;
};

const KeyCase KEY_CASES[] = {
    {"letter on QWERTY", SDL_SCANCODE_Q, SDLK_q, 0, 'Q'},
    {"letter follows AZERTY layout", SDL_SCANCODE_Q, SDLK_a, 0, 'A'},
    {"letter with Shift is the same code", SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT, 'Z'},
    {"non-Latin letter by place", SDL_SCANCODE_W, 0x0446, 0, 'W'},
    {"digit row", SDL_SCANCODE_1, SDLK_1, 0, '1'},
    {"digit row 0", SDL_SCANCODE_0, SDLK_0, 0, '0'},
    {"AZERTY digit row gives digits", SDL_SCANCODE_2, 0xE9, 0, '2'},
    {"AZERTY digit row symbol", SDL_SCANCODE_3, SDLK_QUOTEDBL, 0, '3'},
    {"keypad 5 with NumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, 0x65},
    {"keypad 0 with NumLock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 0x60},
    {"keypad 9 with NumLock", SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM, 0x69},
    {"keypad point with NumLock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, VK_DECIMAL},
    {"keypad 0 without NumLock", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, VK_INSERT},
    {"keypad 1 without NumLock", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, VK_END},
    {"keypad 2 without NumLock", SDL_SCANCODE_KP_2, SDLK_KP_2, 0, VK_DOWN},
    {"keypad 3 without NumLock", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, VK_NEXT},
    {"keypad 4 without NumLock", SDL_SCANCODE_KP_4, SDLK_KP_4, 0, VK_LEFT},
    {"keypad 5 without NumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, VK_CLEAR},
    {"keypad 6 without NumLock", SDL_SCANCODE_KP_6, SDLK_KP_6, 0, VK_RIGHT},
    {"keypad 7 without NumLock", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, VK_HOME},
    {"keypad 8 without NumLock", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, VK_UP},
    {"keypad 9 without NumLock", SDL_SCANCODE_KP_9, SDLK_KP_9, 0, VK_PRIOR},
    {"keypad point without NumLock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, VK_DELETE},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, VK_RETURN},
    {"keypad multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, 0x6A},
    {"keypad add", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM, 0x6B},
    {"keypad subtract", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, 0x6D},
    {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 0x6F},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, 0x70},
    {"F9", SDL_SCANCODE_F9, SDLK_F9, 0, 0x78},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B},
    {"F13", SDL_SCANCODE_F13, SDLK_F13, 0, 0x7C},
    {"F24", SDL_SCANCODE_F24, SDLK_F24, 0, 0x87},
    {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x0D},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 0x08},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x1B},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, 0x09},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0x20},
    {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x21},
    {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x22},
    {"End", SDL_SCANCODE_END, SDLK_END, 0, 0x23},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, 0x24},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x25},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, 0x26},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0x27},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0x28},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0x2D},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x2E},
    {"left Shift is generic", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0x10},
    {"right Shift is generic", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, 0x10},
    {"left Control is generic", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, 0x11},
    {"right Control is generic", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, 0x11},
    {"Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, 0x12},
    {"AltGr", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, 0x12},
    {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, 0x13},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, 0x14},
    {"left Windows", SDL_SCANCODE_LGUI, SDLK_LGUI, 0, 0x5B},
    {"right Windows", SDL_SCANCODE_RGUI, SDLK_RGUI, 0, 0x5C},
    {"menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0, 0x5D},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0, 0x90},
    {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0, 0x91},
    {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, 0x2C},
    {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, 0xBA},
    {"equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, 0xBB},
    {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, 0, 0xBC},
    {"minus", SDL_SCANCODE_MINUS, SDLK_MINUS, 0, 0xBD},
    {"period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0, 0xBE},
    {"slash", SDL_SCANCODE_SLASH, SDLK_SLASH, 0, 0xBF},
    {"grave", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 0xC0},
    {"left bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0, 0xDB},
    {"backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0, 0xDC},
    {"right bracket", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0, 0xDD},
    {"apostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0, 0xDE},
    {"ISO key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, 0xE2},
    {"AZERTY M-place comma follows the layout", SDL_SCANCODE_M, SDLK_COMMA, 0, 0xBC},
    {"AZERTY semicolon-place M follows the layout", SDL_SCANCODE_SEMICOLON, SDLK_m, 0, 'M'},
    {"punctuation with an accented character by place", SDL_SCANCODE_APOSTROPHE, 0xF9, 0, 0xDE},
    {"unknown key", SDL_SCANCODE_MUTE, SDLK_MUTE, 0, 0},
};

TEST(SdlKeyMap, GivesTheWindowsCodes)
{
    for (const KeyCase& c : KEY_CASES) {
        EXPECT_EQ(window_vk_from_sdl(c.scancode, c.keycode, c.modifiers), c.expected) << c.what;
    }
}

}  // namespace
