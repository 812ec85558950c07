// make_data --source gamedata --out DIR [--report] [--manifest FILE]: writes
// the game's data set; --report then prints a table of its levels, and
// --manifest writes the set's manifest to FILE (the tree's own is
// tools/make_data/expected_tree.txt, refreshed this way after an intended change).
#include "tools/make_data/data_manifest.h"
#include "tools/make_data/make_data.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* out = nullptr;
    const char* manifest = nullptr;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0) report = true;
        else if (std::strcmp(argv[i], "--source") == 0 && i + 1 < argc) source = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) manifest = argv[++i];
    }
    if (!source || !out) {
        std::fprintf(stderr, "usage: make_data --source GAMEDATA --out DIR [--report] [--manifest FILE]\n");
        return 2;
    }
    std::string error;
    if (!make_data_set(source, out, error)) {
        std::fprintf(stderr, "make_data: %s\n", error.c_str());
        return 1;
    }
    if (report) std::fputs(level_report(out).c_str(), stdout);
    if (!manifest) return 0;
    try {
        const std::string text = data_manifest(out);
        std::ofstream file(manifest, std::ios::binary | std::ios::trunc);
        if (!file.write(text.data(), static_cast<std::streamsize>(text.size())).flush())
            throw DataError(std::string(manifest) + ": cannot be written");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
