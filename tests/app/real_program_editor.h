// The level editor of the real program, opened with --editor in a private X
// server: a game folder with one green brick type, and the editor's places
// in the 800 x 600 picture the game draws on the 1024 x 768 screen.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/real_program_fixture.h"
#include "tests/platform/window/x_display_held.h"

class RealProgramEditor : public RealProgramInX {
protected:
    // The centre of the cell (10, 20) of the editor's grid in the game's
    // picture: the view is 1.55 field units wide and high from (-0.5, -0.05).
    static constexpr double CELL_X = (10.5 * 0.025 + 0.5) * 800 / 1.55;
    static constexpr double CELL_Y = (20.5 / 30 + 0.05) * 600 / 1.55;
    // A grid cell's width in the game's picture.
    static constexpr double CELL_WIDTH = 0.025 * 800 / 1.55;

    // What the editor needs beside the small game folder: a brick type of
    // one cell, cut from brick pictures all green (the editor's first level
    // shows the second theme).
    void SetUp() override
    {
        RealProgramInX::SetUp();
        game_data::write_text(game_ + "/data/scripts/SCRIPTPRINCIPAL.TXT",
                              "BRIQUES\r\n{\r\nFICHIERIMAGES=\"data/gfx/briques/b\"\r\nNBRETHEMES=2\r\n}\r\n"
                              "DOSSIERS\r\n{\r\nDOSSIER1=\"niveaux\"\r\n}\r\n");
        game_data::write_text(game_ + "/data/scripts/BRIQUES.TXT",
                              "DEFSPRITE\r\n{\r\nBOX:0\r\n{\r\nDEF=(1,1),(17,17)\r\nCOLOR=(1,1,1,1)\r\n}\r\n}\r\n");
        for (int theme = 1; theme <= 2; theme++)
            for (int frame = 0; frame < 5; frame++)
                game_data::write_picture(game_ + "/data/gfx/briques/b" + std::to_string(theme) + "_" +
                                             std::to_string(frame) + ".png",
                                         64, 64, 0, 220, 0);
    }

    void start_in_x_with(const std::vector<std::string>& arguments)
    {
        start(arguments, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display_, "ASAN_OPTIONS=detect_leaks=0"});
    }

    // A click at a point of the game's picture.
    static void click_at(double x, double y)
    {
        run_xdotool({"mousemove", std::to_string(int(x * 1024 / 800)), std::to_string(int(y * 768 / 600))});
        run_xdotool({"click", "1"});
    }

    // The pixels of capture n, and one of them as red, green and blue.
    std::string shot(int n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot%04d.tga", n);
        return file_bytes(game_ + "/Games/Captures/" + name);
    }
    static std::array<int, 3> pixel(const std::string& tga, double x, double y)
    {
        if (tga.size() != 18u + 800 * 600 * 3) return {-1, -1, -1};
        const size_t at = 18 + (size_t(y) * 800 + size_t(x)) * 3;
        return {uint8_t(tga[at + 2]), uint8_t(tga[at + 1]), uint8_t(tga[at])};
    }
    static bool green(std::array<int, 3> p) { return p[1] > 150 && p[0] < 80 && p[2] < 80; }
    // Green pixels of the cell (column, 20), by default (10, 20), in
    // capture n: a brick there shows its picture round its hit value and
    // beside the pointer.
    int green_in_cell(int n, int column = 10) const
    {
        const std::string tga = shot(n);
        const double centre = CELL_X + (column - 10) * CELL_WIDTH;
        int count = 0;
        for (double y = CELL_Y - 6; y < CELL_Y + 6; y++)
            for (double x = centre - 6; x < centre + 6; x++) count += green(pixel(tga, x, y));
        return count;
    }
    // The editor, not the menu, in capture n: the green brick picture as the
    // palette at the left, and no red menu line in the middle.
    void expect_editor_shown(int n) const
    {
        const std::string tga = shot(n);
        EXPECT_TRUE(green(pixel(tga, 116, 463))) << "the palette in capture " << n;
        EXPECT_LT(pixel(tga, 397, 307)[0], 150) << "a menu line in capture " << n;
    }
    // The menu's first line (the fixture's red menu font) in capture n.
    void expect_menu_shown(int n) const { EXPECT_GT(pixel(shot(n), 397, 307)[0], 200) << "capture " << n; }

    // Escape leaves the editor for the menu, asks to quit there and says yes
    // with the last one; `other` (the test's own X connection) is closed
    // before the program's end is awaited, while its server runs.
    void quit_from_the_editor(XDisplayHeld& other)
    {
        run_xdotool({"key", "Escape"});
        ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
        run_xdotool({"key", "Escape"});
        ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
        run_xdotool({"key", "Escape"});
        other.reset();
        EXPECT_EQ(exit_code_then_stop_x(), 0) << file_bytes(stderr_path_);
    }
};
