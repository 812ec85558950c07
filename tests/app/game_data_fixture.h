// A small game folder for running the program: language files, font strips
// with one glyph per listed character, the front end's pictures, a first
// level without bricks (unless the folder has one) and a relative game folder
// in repertoire.ini.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/level_file.h"
#include "media/text/bitmap_font.h"
#include "tools/writers/png_writer.h"

namespace game_data {

constexpr int GLYPH_WIDTH = 6;

inline void write_text(const std::string& path, const std::string& contents)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

inline void write_picture(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    png_write_file(path.c_str(), width, height, rgba.data(), PngWriteOptions{});
}

enum class GlyphRows { Solid, Banded };

// A strip of glyphs, each followed by one transparent column: solid, or told
// apart by their rows (glyph i is opaque in band k, rows 4k to 4k + 3, when
// bit k of i % 31 + 1 is set), so that a line drawn with another text of the
// same length shows other pixels.
inline void write_font(const std::string& path, const char* characters, int height, uint8_t r, uint8_t g, uint8_t b,
                       GlyphRows rows = GlyphRows::Solid)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int count = int(std::string(characters).size());
    const int width = count * (GLYPH_WIDTH + 1);
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            if (x % (GLYPH_WIDTH + 1) == GLYPH_WIDTH) continue;
            if (rows == GlyphRows::Banded && ((x / (GLYPH_WIDTH + 1) % 31 + 1) >> (y / 4) & 1) == 0) continue;
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    png_write_file(path.c_str(), width, height, rgba.data(), PngWriteOptions{});
}

// The menu fonts, red and, under the pointer, green, 20 pixels high.
inline void write_menu_fonts(const std::string& folder, GlyphRows rows)
{
    write_font(folder + "/data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 20, 255, 0, 0, rows);
    write_font(folder + "/data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 20, 0, 255, 0, rows);
}

// The menu fonts built again from pictures whose glyphs are told apart by
// their rows, in the folder the program reads its data from.
inline void menu_fonts_banded(const std::string& folder)
{
    write_menu_fonts(folder, GlyphRows::Banded);
    g_font_menu0.release_textures();
    g_font_menu0.build("data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210);
    g_font_menu1.release_textures();
    g_font_menu1.build("data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 212);
}

// Texts "T<i>" (menu letters and digits only), the mode names "MODE<i>",
// text 58 the player name, then "END".
inline std::string texts_file(int count)
{
    std::string text;
    for (int i = 0; i < count; i++) {
        if (i >= 71 && i <= 76)
            text += "\"mode" + std::to_string(i - 71) + "\"\r\n";
        else if (i == 58)
            text += "\"PLAYERNAMELONG\"\r\n";
        else
            text += "\"T" + std::to_string(i) + "\"\r\n";
    }
    return text + "\"END\"\r\n";
}

inline void write(const std::string& folder)
{
    const std::string data = folder + "/data/";
    write_text(data + "Textes0.txt", texts_file(100));
    write_text(data + "Aide0.txt", "Help line\r\nEND\r\n");
    write_text(data + "scripts/SCRIPTPRINCIPAL.TXT", "DOSSIERS\r\n{\r\nDOSSIER1=\"niveaux\"\r\n}\r\n");
    if (!std::filesystem::exists(data + "niveaux/niveau1.niv") && !std::filesystem::exists(data + "niveaux/level1.niv")) {
        const LevelBlock empty;
        write_text(data + "niveaux/level1.niv", std::string(reinterpret_cast<const char*>(&empty), sizeof empty));
    }
    write_text(data + "scripts/languages.txt", "1\r\nEnglish\r\n");
    write_text(data + "html.ini", "[Html]\r\nFileName=index.html\r\n");
    write_text(folder + "/html/index.html", "<html></html>\n");
    write_text(folder + "/repertoire.ini", "[Path]\r\nGamePath=Games\\\r\n");
    write_font(data + "gfx/fontes/FONTE.PNG", FONT_LIST_MAIN, 12, 255, 255, 255);
    write_font(data + "gfx/fontes/fonte_fichier.png", FONT_LIST_FILE, 12, 255, 255, 255);
    write_font(data + "gfx/fontes/fonte_jeu.png", FONT_LIST_GAME, 12, 255, 255, 255);
    write_font(data + "gfx/fontes/bigfonte.png", FONT_LIST_BIG, 16, 255, 255, 255);
    write_menu_fonts(folder, GlyphRows::Solid);
    write_picture(data + "gfx/divers/mouse.png", 32, 32, 0, 0, 255);
    write_picture(data + "gfx/divers/dialog1.png", 256, 256, 40, 40, 40);
    write_picture(data + "gfx/divers/dialog2.png", 256, 256, 40, 40, 40);
    write_picture(data + "gfx/divers/up.png", 64, 32, 200, 200, 200);
    write_picture(data + "gfx/divers/phong.png", 256, 256, 128, 128, 128);
}

}  // namespace game_data
