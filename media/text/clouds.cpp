#include "media/text/clouds.h"

#include <algorithm>
#include <cstdlib>

#include "media/text/composition.h"

namespace {

struct Plasma {
    std::vector<uint8_t> grid;
    int stride = 0;

    // A draw from the C library's shared generator, 0 to 32767.
    static int rnd() { return std::rand() % 32768; }
    uint8_t& at(int x, int y) { return grid[size_t(y) * stride + x]; }
    void put(int x, int y, int value)
    {
        uint8_t& cell = at(x, y);
        if (cell == 0) cell = uint8_t(std::clamp(value, 0, 255));
    }
};

void fill_row(Plasma& p, int y, int x0, int x1)
{
    for (;;) {
        int n = x1 - x0 + 1;
        if (n <= 1) return;
        int mid = (x0 + x1) / 2;
        p.put(mid, y, p.rnd() % n + (p.at(x0, y) + p.at(x1, y)) / 2 - n / 2);
        if (n <= 2) return;
        fill_row(p, y, x0, mid);
        x0 = mid;
    }
}

void fill_column(Plasma& p, int x, int y0, int y1)
{
    for (;;) {
        int n = y1 - y0 + 1;
        if (n <= 1) return;
        int mid = (y0 + y1) / 2;
        p.put(x, mid, p.rnd() % n + (p.at(x, y0) + p.at(x, y1)) / 2 - n / 2);
        if (n <= 2) return;
        fill_column(p, x, y0, mid);
        y0 = mid;
    }
}

void fill_area(Plasma& p, int x0, int y0, int x1, int y1)
{
    for (;;) {
        int nx = x1 - x0 + 1;
        int ny = y1 - y0 + 1;
        int m = std::max(nx, ny);
        if (nx <= 1 || ny <= 1) return;
        int mx = (x0 + x1) / 2;
        int my = (y0 + y1) / 2;
        int tl = p.at(x0, y0), tr = p.at(x1, y0), bl = p.at(x0, y1), br = p.at(x1, y1);
        p.put(mx, y0, p.rnd() % nx + (tr + tl) / 2 - nx / 2);
        p.put(mx, y1, p.rnd() % nx + (bl + br) / 2 - nx / 2);
        p.put(x0, my, p.rnd() % ny + (tl + bl) / 2 - ny / 2);
        p.put(x1, my, p.rnd() % ny + (tr + br) / 2 - ny / 2);
        p.put(mx, my, p.rnd() % m + (tl + tr + bl + br) / 4 - m / 2);
        if (nx <= 2 || ny <= 2) return;
        fill_area(p, x0, y0, mx, my);
        fill_area(p, mx, y0, x1, my);
        fill_area(p, x0, my, mx, y1);
        x0 = mx;
        y0 = my;
    }
}

}  // namespace

std::vector<uint8_t> clouds_height_grid(int w, int h)
{
    if (w < 1 || h < 1 || w > CLOUDS_MAX_SIDE || h > CLOUDS_MAX_SIDE) return {};
    Plasma p;
    p.stride = w + 1;
    p.grid.assign(size_t(w + 1) * (h + 1), 0);
    p.at(0, 0) = uint8_t(128 + p.rnd() % 127);
    p.at(w, 0) = uint8_t(128 + p.rnd() % 127);
    p.at(0, h) = p.at(w, 0);
    fill_row(p, 0, 0, w);
    fill_column(p, 0, 0, h);
    for (int x = 0; x <= w; ++x) p.at(x, h) = p.at(x, 0);
    for (int y = 0; y <= h; ++y) p.at(w, y) = p.at(0, y);
    fill_area(p, 0, 0, w, h);
    return std::move(p.grid);
}

uint8_t* clouds_generate(int w, int h, int r, int g, int b)
{
    std::vector<uint8_t> grid = clouds_height_grid(w, h);
    if (grid.empty()) return nullptr;
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(w) * h * 4));
    if (!pixels) return nullptr;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int v = grid[size_t(y) * (w + 1) + x];
            uint8_t* px = pixels + (size_t(y) * w + x) * 4;
            px[0] = uint8_t(std::clamp(long(v) * r / 255, 0L, 255L));
            px[1] = uint8_t(std::clamp(long(v) * g / 255, 0L, 255L));
            px[2] = uint8_t(std::clamp(long(v) * b / 255, 0L, 255L));
            px[3] = 255;
        }
    }
    return pixels;
}
