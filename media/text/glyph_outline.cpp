#include "media/text/glyph_outline.h"

#include <cstddef>

namespace {

OutlinePoint midpoint(OutlinePoint a, OutlinePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, true}; }

}  // namespace

void conic_flatten(OutlinePoint start, OutlinePoint control, OutlinePoint end, float steps,
                   std::vector<OutlinePoint>& out)
{
    out.push_back(start);
    for (int k = 1; float(k) < steps; ++k) {
        float t = float(k) / steps, s = 1.0f - t;
        out.push_back({s * s * start.x + 2 * t * s * control.x + t * t * end.x,
                       s * s * start.y + 2 * t * s * control.y + t * t * end.y, true});
    }
}

// Every off-curve point is the control point of a curve, and two off-curve
// points in a row have the on-curve point between them at their midpoint.
// The walk starts at the first point when it is on the curve, else at the
// last one when that is, else at the midpoint of the two. (Taking a
// contour's first or second point as a corner whatever its tag would draw
// the curves next to it as two straight lines through their control point,
// the corner of the curve's box: a round letter would get a square
// shoulder.) Each piece adds its start; the closing piece ends at the start.
std::vector<OutlinePoint> flatten_contour(const std::vector<OutlinePoint>& p, float steps)
{
    std::vector<OutlinePoint> out;
    const int n = int(p.size());
    if (n == 0) return out;
    int first = 1, count = n - 1;
    OutlinePoint start = p[0];
    if (!p[0].on) {
        first = 0;
        if (p[n - 1].on) {
            start = p[n - 1];
        } else {
            start = midpoint(p[n - 1], p[0]);
            count = n;
        }
    }
    OutlinePoint pen = start;
    const OutlinePoint* control = nullptr;
    auto reach = [&](const OutlinePoint& to) {
        if (control)
            conic_flatten(pen, *control, to, steps, out);
        else
            out.push_back(pen);
        pen = to;
        control = nullptr;
    };
    for (int k = 0; k < count; ++k) {
        const OutlinePoint& q = p[std::size_t((first + k) % n)];
        if (q.on) {
            reach(q);
        } else {
            if (control) reach(midpoint(*control, q));
            control = &q;
        }
    }
    reach(start);
    return out;
}
