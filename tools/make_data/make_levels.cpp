// Level layouts into ".niv" files: "niveau07.txt" becomes "niveau7.niv", the
// name the campaign asks for; "bonus1.txt" becomes "bonus1.niv".
#include "tools/make_data/make_data.h"
#include "tools/writers/level_writer.h"

#include <string>

namespace {

// Expects a name that is_layout has accepted, since it cuts off the last four characters
// unchecked.
std::string level_file_name(const std::string& layout)
{
    const std::string stem = layout.substr(0, layout.size() - 4);
    // Going through an integer drops the leading zeros: "niveau07" gives "07", then 7, then
    // "niveau7.niv".
    if (stem.rfind("niveau", 0) == 0) return "niveau" + std::to_string(std::stoi(stem.substr(6))) + ".niv";
    return stem + ".niv";
}

bool is_layout(const std::string& name)
{
    // The length test comes first because size() - 4 would wrap around on a shorter name; it also
    // refuses a bare ".txt".
    const bool text = name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
    const bool numbered = name.rfind("niveau", 0) == 0 || name.rfind("bonus", 0) == 0;
    return text && numbered && name.find('/') == std::string::npos;
}

} // namespace

void make_levels(const std::filesystem::path& source, const DataTree& out)
{
    const std::filesystem::path folder = source / "levels";
    for (const std::string& name : sorted_files(folder)) {
        // A stray file in the folder stops the run with its path instead of being skipped, so a
        // misspelt layout can't go missing unnoticed.
        if (!is_layout(name)) throw DataError((folder / name).string() + ": not a level layout name");
        const std::vector<uint8_t> text = read_source(folder / name);
        LevelWriter writer;
        std::string error;
        if (!writer.parse_layout(std::string(text.begin(), text.end()), error))
            throw DataError((folder / name).string() + ": " + error);
        out.write("data/niveaux/" + level_file_name(name), writer.bytes());
    }
}
