#include "tools/make_data/text_fonts.h"

#include <cstring>

#include "media/text/bitmap_font.h"
#include "tools/writers/font_strip_writer.h"

std::string dejavu_font(const char* file_name) { return std::string(GAME_DEJAVU_DIR) + "/" + file_name; }

std::vector<TextFont> fonts_of_text(int index)
{
    auto among = [index](std::initializer_list<int> list) {
        for (int i : list)
            if (i == index) return true;
        return false;
    };
    std::vector<TextFont> fonts;
    if (among({29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 56, 57, 59, 62, 78, 79, 80, 81})) fonts.push_back(TextFont::Main);
    if (among({39, 40, 42, 43, 45})) fonts.push_back(TextFont::Game);
    if (among({27, 48})) fonts.push_back(TextFont::Big);
    if (among({28, 44})) fonts.push_back(TextFont::Outline);
    if (index == 58) fonts.push_back(TextFont::PlayerName);
    if (fonts.empty()) fonts.push_back(TextFont::Menu);
    return fonts;
}

const char* font_name(TextFont font)
{
    switch (font) {
    case TextFont::Menu: return "the menu font";
    case TextFont::Main: return "the main font";
    case TextFont::Game: return "the game font";
    case TextFont::Big: return "the big font";
    case TextFont::Outline: return "the 3D message font";
    case TextFont::PlayerName: return "the player-name rule (1 to 8 of A-Z, 0-9)";
    }
    return "";
}

std::string text_font_fault(const std::string& text, TextFont font)
{
    const char* list = nullptr;
    switch (font) {
    case TextFont::Menu: list = FONT_LIST_MENU; break;
    case TextFont::Main: list = FONT_LIST_MAIN; break;
    case TextFont::Game: list = FONT_LIST_GAME; break;
    case TextFont::Big: list = FONT_LIST_BIG; break;
    case TextFont::PlayerName: list = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; break;
    case TextFont::Outline: break;
    }
    if (font == TextFont::PlayerName && (text.empty() || text.size() > 8)) return "the player name needs 1 to 8 characters";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' && font != TextFont::PlayerName) continue;
        const bool drawn = list ? std::strchr(list, ch) != nullptr && c != 0
                                : font_has_character(dejavu_font(OUTLINE_FONT_FILE), c);
        if (!drawn) return "character " + std::to_string(int(c)) + " is missing from " + font_name(font);
    }
    return "";
}
