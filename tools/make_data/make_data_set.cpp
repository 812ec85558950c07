// The whole set into a fresh folder, then put in place of the previous one.
#include "tools/make_data/make_data.h"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void write_every_kind(const fs::path& source, const DataTree& out)
{
    make_scripts(source, out);
    make_settings(source, out);
    make_levels(source, out);
    make_pictures(source, out);
    make_models(out);
    make_sounds(source, out);
    make_texts(source, out);
    make_fonts(out);
    make_front_end_pictures(out);
    make_title_pictures(out);
    make_presentation(source, out);
    make_music(source, out);
    make_paddle(out);
    make_icons(out);
}

bool is_data_set_entry(const std::string& name)
{
    return std::any_of(std::begin(DATA_SET_ENTRIES), std::end(DATA_SET_ENTRIES),
                       [&](const char* entry) { return name == entry; });
}

} // namespace

std::vector<std::string> data_set_files(const fs::path& game_folder)
{
    std::vector<std::string> files;
    for (const char* entry : DATA_SET_ENTRIES) {
        const fs::path path = game_folder / entry;
        if (fs::is_regular_file(path)) files.push_back(entry);
        else if (fs::is_directory(path))
            for (const std::string& name : sorted_files(path)) files.push_back(std::string(entry) + "/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool make_data_set(const fs::path& source, const fs::path& out, std::string& error)
{
    // The set's top-level entries (data/, ...) are written beside `out`'s
    // other contents, the programs, and each replaces its old self whole.
    const fs::path fresh = out / ".data_set.new";
    try {
        fs::remove_all(fresh);
        fs::create_directories(fresh);
        write_every_kind(source, DataTree(fresh));
        // Only the set's own entries replace what `out` holds: a new one must
        // be listed, so that the manifest and the programs beside it stay apart.
        for (const fs::directory_entry& entry : fs::directory_iterator(fresh))
            if (!is_data_set_entry(entry.path().filename().string()))
                throw DataError(entry.path().filename().string() + ": not one of DATA_SET_ENTRIES");
        for (const fs::directory_entry& entry : fs::directory_iterator(fresh)) {
            const fs::path target = out / entry.path().filename();
            fs::remove_all(target);
            fs::rename(entry.path(), target);
        }
        fs::remove_all(fresh);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        return false;
    }
}
