// media_probe FILE...: prints what the game's readers make of each file.
#include <cstdio>
#include <string>

#include "tools/media_probe/probe.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: media_probe FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; i++) {
        std::string out;
        if (probe_describe(argv[i], out) != 0) status = 1;
        printf("%s:\n%s", argv[i], out.c_str());
    }
    return status;
}
