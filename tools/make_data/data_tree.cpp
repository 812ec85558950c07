// Writing the program folder and walking the sources.
#include "tools/make_data/make_data.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// Missing parent folders are created here, so callers may write in any order; an existing file is
// replaced whole.
void DataTree::write(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream buffers, so a failed write may show only once flushed. A failed open also ends
    // here, since the stream stays in its failed state.
    if (!file.flush()) throw DataError(path.string() + ": cannot be written");
}

void DataTree::write(const std::string& relative, const std::string& text) const
{
    write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

// Throws on a missing folder instead of returning an empty list. Names use '/' on every platform,
// and sorting removes the file system's own order, which is unspecified.
std::vector<std::string> sorted_files(const fs::path& folder)
{
    std::vector<std::string> files;
    if (!fs::is_directory(folder)) throw DataError(folder.string() + ": no such folder");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> read_source(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw DataError(path.string() + ": cannot be read");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
