// make_data --source gamedata --out DIR: writes the game's data set.
#include "tools/make_data/make_data.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* out = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--source") == 0) source = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    }
    if (!source || !out) {
        std::fprintf(stderr, "usage: make_data --source GAMEDATA --out DIR\n");
        return 2;
    }
    std::string error;
    if (!make_data_set(source, out, error)) {
        std::fprintf(stderr, "make_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
