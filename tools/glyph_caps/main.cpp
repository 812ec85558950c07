// glyph_caps: how many glyphs of each font the extruded-text builder gets
// wrong, measured as the front cap's area against FreeType's outline cut
// into the same curve steps, and how many have a triangle turned over.
//
//   glyph_caps [--steps N] [--first C] [--last C] [--tolerance PERCENT] [--list] FONT...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/text/text_generator.h"
#include "tools/glyph_caps/glyph_cap_measure.h"

namespace {

// Status 2 marks a wrong command line, apart from the 1 that main() returns for a font it cannot
// open.
int usage()
{
    std::fprintf(stderr,
                 "usage: glyph_caps [--steps N] [--first C] [--last C] [--tolerance PERCENT] [--list] FONT...\n"
                 "  counts, per font, the glyphs whose front cap is off its outline's area by more than\n"
                 "  PERCENT (2), has a triangle turned over, or is empty; --list names each of them\n");
    return 2;
}

// A glyph can count under off, flipped and empty at once but only once under failing, so failing
// may be less than the sum of the three.
struct Totals {
    int glyphs = 0, off = 0, flipped = 0, empty = 0, failing = 0;

    void add(const Totals& t)
    {
        glyphs += t.glyphs, off += t.off, flipped += t.flipped, empty += t.empty, failing += t.failing;
    }
    void print(const char* name) const
    {
        // A font that maps no character of the range has zero glyphs; the test prints 0.00% there
        // and avoids a division by zero. 5 failing out of 200 print as 2.50%.
        std::printf("%-36s %6d %6d %6d %6d %6d  %5.2f%%\n", name, glyphs, failing, off, flipped, empty,
                    glyphs ? 100.0 * failing / glyphs : 0.0);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int steps = 2, first = 33, last = 255;
    // Held as a fraction, while the option takes percent: "--tolerance 2" gives the same 0.02.
    double tolerance = 0.02;
    bool list = false;
    std::vector<std::string> fonts;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        // An option that needs a value but comes last fails this test, falls through to the dash
        // check and ends in usage(). atoi turns a word that is no number into 0, which the check
        // on steps below refuses.
        if (arg == "--steps" && has_value)
            steps = std::atoi(argv[++i]);
        else if (arg == "--first" && has_value)
            first = std::atoi(argv[++i]);
        else if (arg == "--last" && has_value)
            last = std::atoi(argv[++i]);
        else if (arg == "--tolerance" && has_value)
            tolerance = std::atof(argv[++i]) / 100.0;
        else if (arg == "--list")
            list = true;
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            fonts.push_back(arg);
    }
    // Codes become indices into the generator's glyph meshes in measure_font(), so the range is
    // checked before a font is opened.
    if (fonts.empty() || steps < 1 || first < 0 || last > 255 || first > last) return usage();

    std::printf("%-36s %6s %6s %6s %6s %6s  %6s\n", "font", "glyphs", "fail", "off", "flip", "empty", "share");
    Totals all;
    int status = 0;
    for (const std::string& path : fonts) {
        TextGenerator gen;
        // A font that cannot be opened is reported and skipped; the others are still measured, and
        // the exit status ends up 1.
        if (!open_measured_font(gen, path)) {
            std::fprintf(stderr, "glyph_caps: cannot open %s\n", path.c_str());
            status = 1;
            continue;
        }
        Totals font;
        for (const GlyphMeasure& m : measure_font(gen, first, last, steps)) {
            ++font.glyphs;
            // An empty cap has an error of -1, so it is also off for any tolerance below 100
            // percent. The || further down still counts the glyph as failing just once.
            bool off = m.off(tolerance), flipped = m.flipped(), empty = m.empty();
            font.off += off, font.flipped += flipped, font.empty += empty;
            font.failing += off || flipped || empty;
            if (list && (off || flipped || empty))
                std::printf("  %3d  outline %.5f  cap %.5f  %+7.2f%%  flipped %d (largest %.2g)\n", m.ch, m.outline,
                            m.cap.area, 100.0 * m.error(), m.cap.flipped, m.cap.largest_flip);
        }
        // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
        // kept as the name.
        std::string name = path.substr(path.find_last_of('/') + 1);
        font.print(name.c_str());
        all.add(font);
    }
    // The share in this row comes from the summed counts, so fonts with more glyphs weigh more; it
    // is not the mean of the rows above.
    all.print("all");
    // Failing glyphs do not change the status, so a caller has to read them from the table.
    return status;
}
