// Text files copied unchanged once their line ends are all CR LF: the
// description files into data/scripts/, and the settings files and exit page
// into the program folder as they are laid out under settings/.
#include "tools/make_data/line_ends.h"
#include "tools/make_data/make_data.h"

namespace {

void copy_crlf_files(const std::filesystem::path& folder, const std::string& out_prefix, const DataTree& out)
{
    for (const std::string& name : sorted_files(folder)) {
        const std::vector<uint8_t> text = read_source(folder / name);
        if (const int line = first_bad_line_end(text))
            throw DataError((folder / name).string() + ":" + std::to_string(line) + ": a line end is not CR LF");
        out.write(out_prefix + name, text);
    }
}

} // namespace

void make_scripts(const std::filesystem::path& source, const DataTree& out)
{
    copy_crlf_files(source / "scripts", "data/scripts/", out);
}

void make_settings(const std::filesystem::path& source, const DataTree& out)
{
    copy_crlf_files(source / "settings", "", out);
}
