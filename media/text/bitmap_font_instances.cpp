#include "media/text/bitmap_font.h"

// Codes 33 to 126 without the grave accent, then 161, 169, 171, 187, 191,
// 224 to 246 and 249 to 255.
const char* const FONT_LIST_MAIN =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_abcdefghijklmnopqrstuvwxyz{|}~"
    "\xA1\xA9\xAB\xBB\xBF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6"
    "\xF9\xFA\xFB\xFC\xFD\xFE\xFF";
const char* const FONT_LIST_FILE =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.:/*-+()=&'\xE9\xE8\xE0\xF9<>!?_\xF4";
const char* const FONT_LIST_MENU =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.:/*-+()=&'\xE9\xE8\xE0\xF9<>!?_";
const char* const FONT_LIST_GAME = "ABCDEFGHIJKLMNOPQRSTUVWXYZ:0123456789";
const char* const FONT_LIST_BIG = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?:.'()/*-+,<>";

BitmapFont g_font_main;
BitmapFont g_font_file;
BitmapFont g_font_game;
BitmapFont g_font_big;
BitmapFont g_font_menu0;
BitmapFont g_font_menu1;
