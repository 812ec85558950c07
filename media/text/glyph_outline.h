// One closed contour of a TrueType outline cut into straight pieces, read
// the way FreeType reads it.
#pragma once

#include <vector>

struct OutlinePoint {
    float x, y;
    bool on;  // on the curve; off: the control point of a curve
};

// Appends start, then the points B(k / steps) for 0 < k < steps of the curve
// from start through control to end; the end is left to the piece after it.
void conic_flatten(OutlinePoint start, OutlinePoint control, OutlinePoint end, float steps,
                   std::vector<OutlinePoint>& out);

// The vertices of a closed contour, in order, each curve cut into steps
// pieces; the last vertex joins back to the first.
std::vector<OutlinePoint> flatten_contour(const std::vector<OutlinePoint>& points, float steps);
