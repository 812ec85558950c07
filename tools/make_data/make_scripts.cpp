// Description files: checked for CR LF and copied unchanged.
#include "tools/make_data/line_ends.h"
#include "tools/make_data/make_data.h"

void make_scripts(const std::filesystem::path& source, const DataTree& out)
{
    const std::filesystem::path folder = source / "scripts";
    for (const std::string& name : sorted_files(folder)) {
        const std::vector<uint8_t> text = read_source(folder / name);
        if (const int line = first_bad_line_end(text))
            throw DataError((folder / name).string() + ":" + std::to_string(line) +
                            ": a line end is not CR LF");
        out.write("data/scripts/" + name, text);
    }
}
