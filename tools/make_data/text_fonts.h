// Which of the game's fonts draws each interface text, so that the data tools
// can refuse a character the drawing font lacks.
#pragma once

#include <string>
#include <vector>

// A DejaVu font file by name.
std::string dejavu_font(const char* file_name);
// The DejaVu font written as qev.fnt, which the 3D title and messages are
// built from.
constexpr const char* OUTLINE_FONT_FILE = "DejaVuSansCondensed-Bold.ttf";

enum class TextFont { Menu, Main, Game, Big, Outline, PlayerName };

// The fonts that draw text `index` (a text drawn by two fonts lists both).
std::vector<TextFont> fonts_of_text(int index);
const char* font_name(TextFont font);

// Empty when every Latin-1 byte of `text` has a glyph in the font (a space
// always has one), else a message naming the first byte it lacks.
std::string text_font_fault(const std::string& text, TextFont font);
