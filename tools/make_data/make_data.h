// The game's data set, made from the text sources under gamedata/: one
// function per kind of file, each writing into a data tree, and the whole set
// written into a fresh folder that then replaces the previous one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// A source or output fault; the message names the file (and line).
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program folder being written: paths are relative to its root, with '/'.
class DataTree {
public:
    explicit DataTree(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    void write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path root_;
};

// The regular files under a folder, as sorted paths relative to it.
std::vector<std::string> sorted_files(const std::filesystem::path& folder);
std::vector<uint8_t> read_source(const std::filesystem::path& path);

// Description files, copied byte for byte into data/scripts/ once their line
// ends are all CR LF.
void make_scripts(const std::filesystem::path& source, const DataTree& out);
// repertoire.ini, data/gamename.ini, data/html.ini and html/, copied from
// settings/ once their line ends are all CR LF.
void make_settings(const std::filesystem::path& source, const DataTree& out);
// Level layouts niveauNN.txt and bonusN.txt into data/niveaux/*.niv.
void make_levels(const std::filesystem::path& source, const DataTree& out);
// Brick themes, background tiles, sprite sheets, effect, capsule, gem and frame pictures.
void make_pictures(const std::filesystem::path& source, const DataTree& out);
// The bonus and malus capsule pictures and the bonus icons.
void make_capsules(const DataTree& out);
// The paddle's sprite sheet, in the boxes of scripts/spriteraquette.txt.
void make_paddle_sheet(const std::filesystem::path& source, const DataTree& out);
// The 47 sound effects from the recipes of sounds.txt.
void make_sounds(const std::filesystem::path& source, const DataTree& out);
// The capsule meshes.
void make_models(const DataTree& out);
// Textes<N>.txt and Aide<N>.txt of every language from text/<language>/.
void make_texts(const std::filesystem::path& source, const DataTree& out);
// The bitmap-font strips and the multiplier pictures drawn with them.
void make_fonts(const DataTree& out);
// The logo intro's, 3D title's and end messages' pictures and outline font.
void make_title_pictures(const DataTree& out);
// The intro picture and the compositions with their fonts and picture.
void make_presentation(const std::filesystem::path& source, const DataTree& out);
// The songs of music/ into data/music/*.ZIK.
void make_music(const std::filesystem::path& source, const DataTree& out);
// The paddle model data/3d/raquette/raquette.3d and its nine pictures.
void make_paddle(const DataTree& out);
// The desktop icons icons/orvinax-48.png and icons/orvinax-256.png (install only).
void make_icons(const DataTree& out);
// The mouse pointer, the file-dialog panels and the scroll arrow.
void make_front_end_pictures(const DataTree& out);

// A table of the written set's levels: breakable bricks (top-left cells),
// their hit sum, unbreakable bricks, enemies by type and the boss.
std::string level_report(const std::filesystem::path& game_folder);

// The top-level entries the set is made of; the game folder also holds the programs.
inline constexpr const char* DATA_SET_ENTRIES[] = {"data", "html", "icons", "repertoire.ini"};
// The set's files in a game folder, as sorted paths relative to it.
std::vector<std::string> data_set_files(const std::filesystem::path& game_folder);

// Writes every kind into a fresh folder inside `out`, then puts each of its
// top-level entries (data/, ...) in place of the old one. On a fault nothing
// of `out` changes, and the message says why.
bool make_data_set(const std::filesystem::path& source, const std::filesystem::path& out, std::string& error);
