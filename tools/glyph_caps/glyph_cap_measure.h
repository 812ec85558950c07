// How well the front cap of an extruded glyph covers the glyph's outline:
// the cap's triangles against FreeType's own outline, its curves cut into the
// same number of steps, so that flattening makes no difference.
#pragma once

#include <string>
#include <vector>

struct Object3D;
struct TextGenerator;

// Triangles turned over by less than this (em squared: under two thousandths
// of a pixel at 128 pixels per em) are rounding slivers of nearly straight
// vertices and count as flat.
constexpr double CAP_SLIVER_AREA = 1e-7;
// The mode that marks front-cap faces in the measured meshes.
constexpr int CAP_FRONT_MODE = 990;

struct FrontCap {
    double area = 0;          // every triangle's area, whichever way it turns
    double largest_flip = 0;  // area of the largest triangle turned over, 0 when none
    int flipped = 0;          // triangles turned over by more than a sliver
};

struct GlyphMeasure {
    int ch = 0;
    double outline = 0;  // em squared
    FrontCap cap;

    double error() const { return outline > 0 ? (cap.area - outline) / outline : (cap.area > 0 ? 1.0 : 0.0); }
    bool off(double tolerance) const { return error() > tolerance || error() < -tolerance; }
    bool empty() const { return outline > 0 && cap.area == 0; }
    bool flipped() const { return cap.flipped > 0; }
};

// The area enclosed by the loaded glyph's outline, each curve cut into steps
// straight pieces, in em squared at the generator's 128 pixels per em.
double outline_area(const TextGenerator& gen, int steps);
// The front-cap faces of a glyph mesh: those carrying front_mode as texture.
FrontCap front_cap(const Object3D& mesh, int front_mode);

// Builds every character code from first to last that the generator's font
// maps (steps per curve, flat walls) and measures its front cap.
std::vector<GlyphMeasure> measure_font(TextGenerator& gen, int first, int last, int steps);

// A generator ready for measuring: front-cap faces marked by CAP_FRONT_MODE,
// the font loaded; false when the font cannot be opened.
bool open_measured_font(TextGenerator& gen, const std::string& path);
