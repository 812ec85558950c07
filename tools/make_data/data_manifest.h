// The set's manifest: the versions of the outside inputs that shape its
// bytes, then the path, size and FNV-1a 64 of every file, and one hash over
// that list. tools/make_data/expected_tree.txt holds the one the tree expects.
#pragma once

#include <filesystem>
#include <string>

// "freetype V", "vorbis V", "openjpeg V" and "dejavu HASH" lines, one per
// outside input, as this machine has them.
std::string data_manifest_inputs();

// The whole manifest of the set written into `game_folder` (the programs
// beside it are not part of the set).
std::string data_manifest(const std::filesystem::path& game_folder);
