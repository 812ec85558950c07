// A complete small data set for one level, written into a scratch folder: the
// main description, brick types, two background sets, both sprite sheets, a
// picture for every name of the texture plan (one grey, one sheet of
// 128 x 128, one left out on purpose), the three capsule meshes and a level
// file with bricks of several footprints, three spawns and a boss number.
#pragma once

#include "game/level_texture_plan.h"
#include "game/main_description.h"
#include "tests/game/level_fixture_folder.h"
#include "tools/writers/level_writer.h"
#include "tools/writers/model_writer.h"
#include "tools/writers/png_writer.h"

#include <string>
#include <vector>

// The plan picture left out, so that its id stays empty.
inline const char* const MISSING_PICTURE = "data/gfx/divers/fumee.png";
inline const char* const LEVEL_FILE_NAME = "level1.niv";
inline const char* const LEVEL_FOLDER = "data/niveaux/";

struct LevelAssetOptions {
    int picture_size = 8;      // side of the plain pictures
    int theme_picture_size = 8;
    int themes = 1;
    int tiles = 3;
};

inline void write_picture(const LevelFixtureFolder& folder, const std::string& path, int size, int grey_level,
                          bool grey = false)
{
    const int channels = grey ? 1 : 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * channels);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(channels == 4 && i % 4 == 3 ? 255 : (grey_level + i * 7) % 256);
    PngWriteOptions options;
    options.colour_type = grey ? 0 : 6;
    const std::vector<uint8_t> png = png_write_memory(size, size, pixels.data(), options);
    folder.write(path, std::string(png.begin(), png.end()));
}

inline void write_mesh(const LevelFixtureFolder& folder, const std::string& path)
{
    const std::vector<uint8_t> bytes =
        mesh3d_file({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {{{0, 1, 2}, 0, 0}});
    folder.write(path, std::string(bytes.begin(), bytes.end()));
}

// The level: one-cell bricks of 1 and 3 hits, a 2 x 1, a 2 x 2, a 1 x 3 and an
// unbreakable brick; spawns of types 0, 1 and 0; boss 3 (which has no file).
inline LevelWriter fixture_level()
{
    LevelWriter w;
    w.brick(0, 100, 0, 1);
    w.brick(3, 100, 0, 3);
    w.brick(6, 100, 1, 2);
    w.brick(10, 99, 2, 1);
    w.brick(20, 95, 4, 2);
    w.brick(30, 101, 0, 6000);
    w.spawn(0.5f, 3.0f, 0.0f, 1.0f, 0);
    w.spawn(0.2f, 3.1f, 1.0f, 0.0f, 1);
    w.spawn(0.7f, 3.2f, 0.0f, -1.0f, 0);
    w.boss(3);
    return w;
}

inline void write_level_assets(const LevelFixtureFolder& folder, const LevelAssetOptions& o = {})
{
    folder.write_description(MAIN_DESCRIPTION_PATH,
                             {"BUIBUI", "{", "NBRE=2", "FICHIER=\"data/scripts/buibui\"", "}", "BOSS", "{", "NBRE=3",
                              "FICHIER=\"data/scripts/boss\"", "}", "BONUS", "{", "NB_LEVEL=1", "}", "FONDS", "{",
                              "NBRE=3", "FICHIER=\"data/scripts/fond\"", "}", "BORDURES", "{", "NBRE=1", "}",
                              "BRIQUES", "{", "FICHIERIMAGES=\"data/gfx/briques/b\"",
                              "NBRETHEMES=" + std::to_string(o.themes), "}", "BRIQUES3D", "{",
                              "FICHIERIMAGES=\"data/gfx/briques3d/b\"", "NBRETHEMES=" + std::to_string(o.themes), "}",
                              "DOSSIERS", "{", "DOSSIER1=\"niveaux\"", "}"});
    folder.write_description("data/scripts/BRIQUES.TXT",
                             {"DEFSPRITE", "{", "TEXTURE=\"briques.png\"", "BOX:0", "{", "DEF=(1,1),(17,17)",
                              "COLOR=(1,1,1,1)", "}", "BOX:1", "{", "DEF=(1,1),(33,17)", "COLOR=(1,1,1,1)", "}",
                              "BOX:2", "{", "DEF=(1,1),(33,33)", "COLOR=(1,1,1,1)", "}", "BOX:4", "{",
                              "DEF=(1,1),(17,49)", "COLOR=(1,1,1,1)", "}", "}"});
    for (int set = 1; set <= 2; ++set) {
        std::vector<std::string> lines = {"FOND", "{", "NBRE=" + std::to_string(o.tiles)};
        for (int n = 0; n < o.tiles; ++n) {
            const std::string tile = "data/gfx/fonds/s" + std::to_string(set) + "_" + std::to_string(n) + ".png";
            lines.insert(lines.end(), {"TEXTURE:" + std::to_string(n), "{", "FICHIER=\"" + tile + "\"", "}"});
            write_picture(folder, tile, 64, 40 * n, n == 0);
        }
        lines.push_back("}");
        folder.write_description("data/scripts/fond" + std::to_string(set) + ".txt", lines);
    }
    folder.write_description("data/scripts/spriteraquette.txt",
                             {"DEFSPRITE", "{", "TEXTURE=\"data/gfx/raquette.png\"", "BOX:0", "{",
                              "DEF=(0,1),(64,17)", "COLOR=(1,1,1,1)", "}", "}"});
    folder.write_description("data/scripts/ballesetmissiles.txt",
                             {"DEFSPRITE", "{", "TEXTURE=\"data/gfx/balles.png\"", "BOX:0", "{", "DEF=(0,1),(16,17)",
                              "COLOR=(1,1,1,1)", "}", "}"});
    write_picture(folder, "data/gfx/raquette.png", 128, 10);
    write_picture(folder, "data/gfx/balles.png", 256, 20);
    write_picture(folder, "data/gfx/divers/reflet.png", o.picture_size, 30);
    for (const char* prefix : {"data/gfx/briques/b", "data/gfx/briques3d/b"})
        for (int t = 1; t <= o.themes; ++t)
            for (int f = 0; f < 5; ++f)
                write_picture(folder, prefix + std::to_string(t) + "_" + std::to_string(f) + ".png",
                              o.theme_picture_size, 50 + f);
    for (const PlannedPicture& p : level_picture_plan(0))
        if (p.path != MISSING_PICTURE)
            write_picture(folder, p.path, o.picture_size, p.id);
    for (const char* mesh : {"data/3d/gems.3d", "data/3d/bonus.3d", "data/3d/malus.3d"})
        write_mesh(folder, mesh);
    const std::vector<uint8_t> level = fixture_level().bytes();
    folder.write(std::string(LEVEL_FOLDER) + LEVEL_FILE_NAME, std::string(level.begin(), level.end()));
    main_description_read();
}
