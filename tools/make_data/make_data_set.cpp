// The whole set into a fresh folder, then put in place of the previous one.
#include "tools/make_data/make_data.h"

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

} // namespace

bool make_data_set(const fs::path& source, const fs::path& out, std::string& error)
{
    // The set's top-level entries (data/, ...) are written beside `out`'s
    // other contents, the programs, and each replaces its old self whole.
    const fs::path fresh = out / ".data_set.new";
    try {
        fs::remove_all(fresh);
        fs::create_directories(fresh);
        write_every_kind(source, DataTree(fresh));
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
