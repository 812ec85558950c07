// make_data --source gamedata --out DIR [--report]: writes the game's data
// set; --report then prints a table of its levels.
#include "tools/make_data/make_data.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* out = nullptr;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0) report = true;
        else if (std::strcmp(argv[i], "--source") == 0 && i + 1 < argc) source = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
    }
    if (!source || !out) {
        std::fprintf(stderr, "usage: make_data --source GAMEDATA --out DIR [--report]\n");
        return 2;
    }
    std::string error;
    if (!make_data_set(source, out, error)) {
        std::fprintf(stderr, "make_data: %s\n", error.c_str());
        return 1;
    }
    if (report) std::fputs(level_report(out).c_str(), stdout);
    return 0;
}
