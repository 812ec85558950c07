// A picture being drawn by the data tools: 8-bit RGB or RGBA rows, saved as
// PNG of colour type 2 or 6.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

inline constexpr Colour BLACK{0, 0, 0, 1};
inline constexpr Colour WHITE{1, 1, 1, 1};

class Picture {
public:
    Picture(int width, int height, bool alpha) : width_(width), height_(height), channels_(alpha ? 4 : 3),
        pixels_(static_cast<size_t>(width) * height * channels_, 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    void set(int x, int y, Colour c);
    Colour get(int x, int y) const;
    // Every pixel from the function of its centre in 0..1 units.
    template <class F> void paint(F f)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                set(x, y, f((x + 0.5f) / width_, (y + 0.5f) / height_));
    }
    void fill_rect(int x0, int y0, int x1, int y1, Colour c);  // x1, y1 exclusive
    // Sets the outer one-pixel ring to black (pictures read as a glow ramp).
    void black_rim();
    std::vector<uint8_t> png() const;

private:
    int width_, height_, channels_;
    std::vector<uint8_t> pixels_;
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline Colour mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Colour scaled(Colour c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
