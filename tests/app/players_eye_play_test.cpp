// Level 1 of the generated data set as a player sees it, in the 3D look and
// in the flat look, from the real program's frames: the main menu's title
// with the glowing backdrop off, the ball in flight, the paddle whole in each
// of its looks and widths, the ice over the whole paddle and not past it, the
// paddle's soft shadow no wider than the paddle, and the HUD's labels and
// energy bar; every kind of capsule and every bonus icon told from the
// others, each icon its own bonus's picture and the icons' corners
// see-through over the side rail; the HUD after a guardian's explosion as it
// was before it; and small golden pictures of the play screen in both looks.
#include "game/boss.h"
#include "game/boss_play.h"
#include "game/level_file.h"
#include "game/main_description.h"
#include "game/paddle_draw.h"
#include "game/particles.h"
#include "game/sparkles.h"
#include "game/sprite_sheets.h"
#include "media/png_read.h"
#include "tests/app/players_eye_play_harness.h"
#include "tests/golden_picture_file.h"
#include "tests/platform/win32/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Tolerances.
constexpr int BALL_FRAMES = 10;           // consecutive frames with the ball in flight
constexpr int BALL_FRAMES_SEEN = 9;       // of which the ball must show in at least
constexpr float BALL_REACH_PX = 4.0f;     // ball pixels within the sprite's radius plus this
constexpr int BALL_PIXELS = 8;            // pixels of the ball's colours needed there
constexpr int BALL_COLOUR_DISTANCE = 24;  // largest channel difference from a (darkened) sprite texel
constexpr float BALL_DARKEST = 0.5f;      // the darkest a sprite texel is drawn
constexpr int PADDLE_GAP_PX = 3;          // widest run of columns without paddle pixels
constexpr int PADDLE_EDGE_PX = 4;         // the run reaches this close to the projected ends
constexpr int WALL_BRIGHT = 60;           // a wall pixel's brightest channel
constexpr float WALL_COVER = 0.8f;        // share of each wall's columns lit on the paddle's row
constexpr int PADDLE_BRIGHT = 100;        // a paddle pixel's brightest channel
constexpr int LABEL_PIXELS = 30;          // label pixels around each label anchor
constexpr int LABEL_BRIGHT = 250;         // a label pixel's red plus green (the labels are yellow)
constexpr float ENERGY_BAR_COVER = 0.8f;  // share of the full bar's columns lit at full energy
constexpr int GOLDEN_STEP = 4;            // golden pictures shrink the screen by 4 each way
constexpr int TITLE_GOLD_PIXELS = 2000;   // gold pixels of the title's letter faces
constexpr int ICE_END_PX = 4;             // ice may reach this far past the projected ends
constexpr int ICE_ROWS = 12;              // rows either side of the paddle's row where ice is looked for
constexpr int DARKER = 6;                 // a shadowed pixel's luminance below the field's
constexpr int SHADOW_PIXELS = 10;         // shadowed pixels beside the paddle
constexpr int SHADOW_EDGE_ROWS = 4;       // rows of a soft shadow's two edges between a quarter and three quarters deep

// Rows across the paddle, below its top: the middle of the model's sides,
// inside the sprites too; and the sprites' lower part, below the model, which
// the flat look (sprites) must show.
constexpr float PADDLE_ROW = 0.01f;
constexpr float PADDLE_LOW_ROW = 0.05f;
// The paddle's shadow lies 0.02 right of and below the paddle, as wide and
// 0.06 high: a column between the paddle's right end and the shadow's.
constexpr float SHADOW_COLUMN = 0.012f;
constexpr float SHADOW_OFFSET = 0.02f;
constexpr float SHADOW_REACH = 0.09f;  // rows looked at above and below the paddle's top

constexpr float SPRITE_DEPTH = 2.5166667f;  // where the tilted view draws plain sprites
constexpr float FIELD_DEPTH = 2.5f;         // and the paddle

// The paddle's looks and widths in the middle of the field, and against each
// wall (as far as play lets it go), where that wall must show beside it.
struct PaddleCase {
    const char* name;
    float width;
    int look;
    float x;
    int wall;          // 0 left, 1 right, -1 none
    bool ice = false;  // the ice malus on (over the white look)
    int guns = 3;      // the gun level of the looks with guns
};
constexpr PaddleCase PADDLE_CASES[] = {
    {"plain", 1.0f, 0, 0.5f, -1},
    {"narrow", 0.5f, 0, 0.5f, -1},
    {"wide", 3.0f, 0, 0.5f, -1},
    {"hold", 1.0f, 1, 0.5f, -1},
    {"guns", 1.0f, 2, 0.5f, -1},
    {"guns and hold", 1.0f, 3, 0.5f, -1},
    {"five guns", 1.0f, 2, 0.5f, -1, false, 5},
    {"five guns, wide", 3.0f, 3, 0.5f, -1, false, 5},
    {"at the left wall", 1.0f, 0, 0.05f, 0},
    {"at the right wall", 1.0f, 0, 0.95f, 1},
    {"wide at the right wall", 3.0f, 0, 0.85f, 1},
    {"iced", 1.0f, 3, 0.5f, -1, true},
    {"iced and wide", 3.0f, 3, 0.5f, -1, true},
};
constexpr int SHADOW_CASE = 0;  // the case whose shadow is measured
constexpr int PADDLE_CASE_COUNT = static_cast<int>(std::size(PADDLE_CASES));

// What the paddle's row shows: the widest run of columns without paddle
// pixels between its first and last paddle pixels, how far those stop short
// of the projected ends, and the share of lit columns of each side wall on
// the same row.
struct PaddleRow {
    int gap = 0, left_miss = 0, right_miss = 0;
    float wall_cover[2] = {0, 0};
};

// Where the paddle's row shows ice: the widest run of its columns without
// ice, how far the ice stops short of the projected ends, and the ice pixels
// past them.
struct IceRow {
    int gap = 0, left_miss = 0, right_miss = 0, past_ends = 0;
};

// The paddle's shadow on the field: pixels shadowed beside the paddle and
// past the shadow's ends, how deep it is, and, down a column across it, the
// rows of its two edges where it is neither faint nor deep.
struct ShadowReport {
    int beside = 0, past_ends = 0, depth = 0, edge_rows = 0;
};

// What one run saw, per look (0 the 3D look, 1 the flat look).
struct LookReport {
    int title_gold = -1;
    int ball_frames = 0, ball_seen = 0;
    std::vector<int> ball_pixels;
    std::array<PaddleRow, PADDLE_CASE_COUNT> paddle{}, paddle_low{};
    std::array<IceRow, PADDLE_CASE_COUNT> ice{};
    std::array<int, PADDLE_CASE_COUNT> end_scraps{};
    ShadowReport shadow;
    std::array<bool, PADDLE_CASE_COUNT> paddle_checked{};
    int paddle_end_slack = 0;  // px the paddle pixels may stop short of each projected end
    bool tilted = false;
    std::array<int, 3> label_pixels{};
    float energy_bar_cover = 0;
    std::vector<uint8_t> golden;
};

std::array<LookReport, 2> g_report;
std::vector<std::array<uint8_t, 3>> g_ball_colours;
int g_step = 0;

// The opaque texels of ball sprite 0 in its sheet picture.
std::vector<std::array<uint8_t, 3>> ball_sprite_colours(const std::string& data_set)
{
    Image sheet;
    png_read((data_set + "/data/gfx/sprites/balles.png").c_str(), sheet, AlphaMode::Opaque);
    std::vector<std::array<uint8_t, 3>> colours;
    if (!sheet.pixels) return colours;
    for (int y = 1; y < 33 && y < sheet.height; ++y)
        for (int x = 0; x < 32 && x < sheet.width; ++x) {
            const uint8_t* p = &sheet.pixels[4 * (static_cast<size_t>(y) * sheet.width + x)];
            if (p[3] == 255) colours.push_back({p[0], p[1], p[2]});
        }
    image_free(sheet);
    return colours;
}

// A pixel of the ball's colours: a texel of its sprite, as it is or darkened
// down to half (the sprite's picture is minified, and its see-through black
// edges darken what is drawn).
bool ball_colour(const uint8_t* p)
{
    for (const auto& c : g_ball_colours) {
        const float cc = float(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        const float k = std::clamp(float(p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / cc, BALL_DARKEST, 1.0f);
        bool close = true;
        for (int i = 0; i < 3; ++i) close = close && std::fabs(float(p[i]) - k * float(c[i])) <= BALL_COLOUR_DISTANCE;
        if (close) return true;
    }
    return false;
}

// Pixels of the ball's colours around the ball's projected centre.
int ball_pixels(const PlayPicture& p, const Ball& ball)
{
    const float s = static_cast<float>(ball.size - 1) / 3.0f + 1.0f;
    float cx, cy, ex, ey;
    p.to_screen(ball.x, ball.y, SPRITE_DEPTH, &cx, &cy);
    p.to_screen(ball.x + 0.01f * s, ball.y, SPRITE_DEPTH, &ex, &ey);
    const float reach = std::fabs(ex - cx) + BALL_REACH_PX;
    int found = 0;
    for (int y = int(cy - reach); y <= int(cy + reach); ++y)
        for (int x = int(cx - reach); x <= int(cx + reach); ++x)
            if (p.inside(x, y) && std::hypot(x - cx, y - cy) <= reach && ball_colour(p.at(x, y))) ++found;
    return found;
}

// The projected ends of the paddle on the field row `depth_in_paddle` below
// its top, and that row. The paddle spans a tenth of its width, at least
// 0.075: the model centred on its x, the sprites from half its width left of
// its x.
void paddle_ends(const PlayPicture& p, float depth_in_paddle, int* left, int* right, int* row)
{
    const float span = 0.1f * std::max(g_paddle.width, 0.75f);
    const float from = p.tilted ? g_paddle.x - span / 2.0f : g_paddle.x - 0.05f * g_paddle.width;
    const float y = g_paddle.y + g_paddle.y_offset + depth_in_paddle;
    float lx, rx, sy;
    p.to_screen(from, y, FIELD_DEPTH, &lx, &sy);
    p.to_screen(from + span, y, FIELD_DEPTH, &rx, &sy);
    *row = int(std::lround(sy));
    *left = int(std::ceil(lx));
    *right = int(std::floor(rx));
}

// Over the columns left..right: the widest run of columns where `found`
// finds nothing between its first and last find, and how far those stop
// short of the ends (all of it when it finds nothing).
template <typename Found>
void run_across(int left, int right, Found found, int* gap, int* left_miss, int* right_miss)
{
    int first = -1, last = -1;
    *gap = 0;
    for (int x = left; x <= right; ++x)
        if (found(x)) {
            if (first >= 0) *gap = std::max(*gap, x - last - 1);
            if (first < 0) first = x;
            last = x;
        }
    if (first < 0) {
        *gap = *left_miss = *right_miss = right - left + 1;
    } else {
        *left_miss = first - left;
        *right_miss = right - last;
    }
}

bool paddle_pixel(const PlayPicture& p, int x, int row)
{
    for (int dy = -2; dy <= 2; ++dy)
        if (p.inside(x, row + dy)) {
            const uint8_t* c = p.at(x, row + dy);
            if (std::max({c[0], c[1], c[2]}) >= PADDLE_BRIGHT) return true;
        }
    return false;
}

PaddleRow paddle_row(const PlayPicture& p, float depth_in_paddle)
{
    PaddleRow result;
    const float y = g_paddle.y + g_paddle.y_offset + depth_in_paddle;
    int left, right, row;
    paddle_ends(p, depth_in_paddle, &left, &right, &row);
    run_across(left, right, [&](int x) { return paddle_pixel(p, x, row); }, &result.gap, &result.left_miss,
               &result.right_miss);
    // The walls: 0.05 wide outside the field's 0..1.
    for (int side = 0; side < 2; ++side) {
        float from, to, sy;
        p.to_screen(side == 0 ? -0.045f : 1.005f, y, SPRITE_DEPTH, &from, &sy);
        p.to_screen(side == 0 ? -0.005f : 1.045f, y, SPRITE_DEPTH, &to, &sy);
        int lit = 0, seen = 0;
        for (int x = int(from); x <= int(to); ++x) {
            if (!p.inside(x, row)) continue;
            ++seen;
            lit += std::max({p.at(x, row)[0], p.at(x, row)[1], p.at(x, row)[2]}) >= WALL_BRIGHT;
        }
        result.wall_cover[side] = seen > 0 ? float(lit) / float(seen) : 1.0f;  // off the screen: nothing to see
    }
    return result;
}

// Colour scraps at the paddle's ends and just past them: pixels of a
// saturated colour from its projected end to a little way in (its metal
// caps, grey in both looks) and a little way out.
constexpr int SCRAP_REACH_PX = 6;    // looked at past each end
constexpr float SCRAP_INSIDE = 0.005f;  // looked at inside each end (field units, within the cap)
constexpr int SCRAP_SPREAD = 90;     // a scrap's brightest channel minus its darkest
constexpr float PADDLE_ROWS_FROM = -0.01f, PADDLE_ROWS_TO = 0.06f, PADDLE_ROWS_STEP = 0.0025f;

int end_scraps(const PlayPicture& p)
{
    const float span = 0.1f * std::max(g_paddle.width, 0.75f);
    int scraps = 0;
    for (float depth = PADDLE_ROWS_FROM; depth <= PADDLE_ROWS_TO; depth += PADDLE_ROWS_STEP) {
        int left, right, row;
        paddle_ends(p, depth, &left, &right, &row);
        const int inside = int(SCRAP_INSIDE / span * float(right - left));
        auto scrap = [&](int x) {
            if (!p.inside(x, row)) return 0;
            const uint8_t* c = p.at(x, row);
            const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
            return int(high >= PADDLE_BRIGHT && high - low >= SCRAP_SPREAD);
        };
        for (int x = left - SCRAP_REACH_PX; x <= left + inside; ++x) scraps += scrap(x);
        for (int x = right - inside; x <= right + SCRAP_REACH_PX; ++x) scraps += scrap(x);
    }
    return scraps;
}

// Ice in the paddle's column: light and cyan, where the paddle under it is
// white or grey and the field dark blue, on some row near the paddle's (the
// ice over the model's brightest parts is white).
bool ice_pixel(const PlayPicture& p, int x, int row)
{
    for (int y = row - ICE_ROWS; y <= row + ICE_ROWS; ++y) {
        if (!p.inside(x, y)) continue;
        const uint8_t* c = p.at(x, y);
        if (std::max({c[0], c[1], c[2]}) >= PADDLE_BRIGHT && c[1] >= c[0] + 20 && c[2] >= c[0] + 20) return true;
    }
    return false;
}

IceRow ice_row(const PlayPicture& p)
{
    IceRow result;
    int left, right, row;
    paddle_ends(p, PADDLE_ROW, &left, &right, &row);
    run_across(left, right, [&](int x) { return ice_pixel(p, x, row); }, &result.gap, &result.left_miss,
               &result.right_miss);
    const int reach = (right - left) / 2;
    for (int d = ICE_END_PX + 1; d <= reach; ++d) result.past_ends += ice_pixel(p, left - d, row) + ice_pixel(p, right + d, row);
    return result;
}

int luminance(const uint8_t* c) { return (2126 * c[0] + 7152 * c[1] + 722 * c[2]) / 10000; }

// The paddle's shadow, measured against the field beside it: down a column
// between the paddle's right end and the shadow's (how deep the shadow is and
// how soft its edges), then along the column's darkest row (the shadow beside
// the paddle, and past the shadow's ends).
ShadowReport shadow_report(const PlayPicture& p)
{
    ShadowReport report;
    const float half = 0.05f * std::max(g_paddle.width, 0.75f);
    const float x = g_paddle.x, top = g_paddle.y + g_paddle.y_offset;
    auto screen = [&](float fx, float fy, int* sx, int* sy) {
        float a, b;
        p.to_screen(fx, fy, FIELD_DEPTH, &a, &b);
        *sx = int(std::lround(a));
        *sy = int(std::lround(b));
    };
    // Luminance three pixels wide (the field's where it is off the picture).
    int level = 0;
    auto band = [&](int sx, int y) {
        int sum = 0, count = 0;
        for (int dx = -1; dx <= 1; ++dx)
            if (p.inside(sx + dx, y)) {
                sum += luminance(p.at(sx + dx, y));
                ++count;
            }
        return count ? sum / count : level;
    };
    int column, first_row, last_row, far_left, unused;
    screen(x + half + SHADOW_COLUMN, top - SHADOW_REACH, &column, &first_row);
    screen(x + half + SHADOW_COLUMN, top + SHADOW_REACH, &column, &last_row);
    screen(x - 3.2f * half, top, &far_left, &unused);
    // The field's own luminance: the median down a band well left of the paddle.
    std::vector<int> field;
    for (int y = first_row; y <= last_row; ++y)
        if (p.inside(far_left, y)) field.push_back(band(far_left, y));
    if (field.empty()) return report;
    std::nth_element(field.begin(), field.begin() + field.size() / 2, field.end());
    level = field[field.size() / 2];
    std::vector<int> depths;
    int darkest_row = -1;
    for (int y = first_row; y <= last_row; ++y) {
        const int depth = std::max(level - band(column, y), 0);
        depths.push_back(depth);
        if (depth > report.depth) {
            report.depth = depth;
            darkest_row = y;
        }
    }
    for (int depth : depths) report.edge_rows += 4 * depth > report.depth && 4 * depth < 3 * report.depth;
    if (darkest_row < 0) return report;
    auto shadowed = [&](int sx) { return p.inside(sx, darkest_row) && luminance(p.at(sx, darkest_row)) <= level - DARKER; };
    // Beside the paddle's right end, inside the shadow; past the shadow's
    // ends, a fifth of the paddle's width out and further.
    int sx0, sx1;
    screen(x + half, top, &sx0, &unused);
    screen(x + half + SHADOW_OFFSET, top, &sx1, &unused);
    for (int sx = sx0; sx < sx1; ++sx) report.beside += shadowed(sx);
    for (const float end : {x - half + SHADOW_OFFSET, x + half + SHADOW_OFFSET}) {
        const float out = end < x ? -1.0f : 1.0f;
        screen(end + out * 0.2f * half, top, &sx0, &unused);
        screen(end + out * 0.6f * half, top, &sx1, &unused);
        for (int sx = std::min(sx0, sx1); sx <= std::max(sx0, sx1); ++sx) report.past_ends += shadowed(sx);
    }
    return report;
}

// The gold of the title's letter faces, in the upper half of the picture:
// neither the blue backdrop nor the title's chrome bevels are gold.
int title_gold_pixels(const PlayPicture& p)
{
    int gold = 0;
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            gold += c[0] >= 140 && c[1] >= 70 && c[1] <= c[0] && c[2] + 60 <= c[0];
        }
    return gold;
}

// Bright pixels around the three label anchors of the bottom line, and the
// share of the energy bar's columns lit.
void hud_check(const PlayPicture& p, LookReport* report)
{
    const float anchors[3] = {0.0f, 0.3433333f, 0.6766667f};  // score, energy, Gigablitz labels (view widths)
    const int top = int(0.93f * p.height), bottom = int(0.985f * p.height);
    for (int k = 0; k < 3; ++k) {
        const int from = int((anchors[k] - 0.06f) * p.width), to = int((anchors[k] + 0.12f) * p.width);
        int bright = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = std::max(from, 0); x < std::min(to, p.width); ++x) {
                const uint8_t* c = p.at(x, y);
                bright += c[0] + c[1] >= LABEL_BRIGHT;
            }
        report->label_pixels[k] = bright;
    }
    // The bar: from a third of the view width, a quarter of it long at full energy, at 0.97 of its height.
    const int y = int(0.98f * p.height);
    const int from = p.width / 3, to = from + int(p.width / 4.0f * g_energy / 100.0f);
    int lit = 0;
    for (int x = from; x < to; ++x) {
        const uint8_t* c = p.at(x, y);
        lit += std::max({c[0], c[1], c[2]}) >= 80;
    }
    report->energy_bar_cover = to > from ? float(lit) / float(to - from) : 0.0f;
}

// The picture shrunk by GOLDEN_STEP, each pixel the mean of its block.
std::vector<uint8_t> golden_of(const PlayPicture& p)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y + GOLDEN_STEP <= p.height; y += GOLDEN_STEP)
        for (int x = 0; x + GOLDEN_STEP <= p.width; x += GOLDEN_STEP) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < GOLDEN_STEP; ++dy)
                for (int dx = 0; dx < GOLDEN_STEP; ++dx)
                    for (int k = 0; k < 3; ++k) sum[k] += p.at(x + dx, y + dy)[k];
            for (int k = 0; k < 3; ++k) rgba.push_back(uint8_t(sum[k] / (GOLDEN_STEP * GOLDEN_STEP)));
            rgba.push_back(255);
        }
    return rgba;
}

// Every capsule a player can meet, and the column of bonus icons with every
// bonus on, each measured as a small grid of mean colours: at play size,
// each must stand apart from every other.
constexpr int CELLS_X = 4, CELLS_Y = 3;  // the grid over a capsule or an icon
using Cells = std::array<std::array<float, 3>, CELLS_X * CELLS_Y>;
constexpr float CAPSULE_HALF_X = 0.02f, CAPSULE_HALF_Y = 0.012f;  // the box measured round a capsule
constexpr float APART = 35.0f;  // least mean colour distance of two cells' grids

struct CapsuleKind {
    const char* name;
    int16_t code;
};
// Bonus codes 0..17; maluses n as code -1 - n, one of each picture the play draws.
constexpr CapsuleKind CAPSULE_KINDS[] = {
    {"next level", 0}, {"fire balls", 1}, {"helper", 2}, {"guns", 3}, {"extra ball", 4}, {"heavy balls", 5},
    {"bigger balls", 6}, {"wider", 7}, {"vertical", 8}, {"sticky", 9}, {"steering", 10}, {"slower", 11},
    {"bombs", 12}, {"wall", 13}, {"fire wall", 14}, {"energy", 15}, {"split", 16}, {"multiplier", 17},
    {"malus previous level", -2}, {"malus narrower", -3}, {"malus freeze", -6}, {"malus inverted", -8},
    {"malus no energy", -11}, {"malus ice", -12}, {"malus brick row", -14}};
constexpr int CAPSULE_KIND_COUNT = static_cast<int>(std::size(CAPSULE_KINDS));
constexpr int CAPSULES_PER_ROW = 13;

// The icons of the column, bottom up, with every bonus on.
constexpr const char* ICON_NAMES[] = {"guns",     "vertical", "sticky",  "fire balls", "heavy balls",
                                      "helper",   "wall",     "fire wall", "steering", "bombs",
                                      "split",    "wider",    "extra ball", "bigger balls"};
constexpr int ICON_COUNT = static_cast<int>(std::size(ICON_NAMES));
// Their pictures (bonus code + 1), and how many pictures the set has.
constexpr int ICON_PICTURES[ICON_COUNT] = {4, 9, 10, 2, 6, 3, 14, 15, 11, 13, 17, 8, 5, 7};
constexpr int ICON_PICTURE_COUNT = 18;
// An icon's likeness: the mean colours of a 3 x 3 grid over the square in the
// middle of its disc, from this to that share of its side.
constexpr float ICON_MIDDLE_FROM = 0.15f, ICON_MIDDLE_TO = 0.85f;

using Colour3 = std::array<float, 3>;
using Likeness = std::array<Colour3, 9>;

struct GalleryReport {
    std::array<Cells, CAPSULE_KIND_COUNT> capsules[2]{};  // by look
    std::array<Cells, ICON_COUNT> icons{};
    std::array<Likeness, ICON_COUNT> icon_likenesses{};
    bool capsules_seen[2] = {false, false};
    bool icons_seen = false;
};
GalleryReport g_gallery;
std::vector<uint8_t> g_icons_shown;  // the frame with the icons, until the one without them

// Mean colours of the grid over the screen box (x0, y0)-(x1, y1); `value`
// gives a pixel's colour.
template <typename Value>
Cells cells_of(int x0, int y0, int x1, int y1, Value value)
{
    Cells cells{};
    for (int cy = 0; cy < CELLS_Y; ++cy)
        for (int cx = 0; cx < CELLS_X; ++cx) {
            const int ax = x0 + (x1 - x0) * cx / CELLS_X, bx = x0 + (x1 - x0) * (cx + 1) / CELLS_X;
            const int ay = y0 + (y1 - y0) * cy / CELLS_Y, by = y0 + (y1 - y0) * (cy + 1) / CELLS_Y;
            std::array<float, 3> sum{};
            int n = 0;
            for (int y = ay; y < by; ++y)
                for (int x = ax; x < bx; ++x, ++n) {
                    const std::array<float, 3> c = value(x, y);
                    for (int k = 0; k < 3; ++k) sum[k] += c[k];
                }
            for (int k = 0; k < 3; ++k) cells[size_t(cy * CELLS_X + cx)][size_t(k)] = n ? sum[size_t(k)] / float(n) : 0.0f;
        }
    return cells;
}

float cells_distance(const Cells& a, const Cells& b)
{
    float sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::hypot(a[i][0] - b[i][0], a[i][1] - b[i][1], a[i][2] - b[i][2]);
    return sum / float(a.size());
}

void capsules_set()
{
    g_capsule_count = CAPSULE_KIND_COUNT;
    for (int i = 0; i < CAPSULE_KIND_COUNT; ++i) {
        BonusCapsule& c = g_capsules[i];
        c.x = 0.08f + 0.07f * float(i % CAPSULES_PER_ROW);
        c.y = g_paddle.y - 0.4f + 0.12f * float(i / CAPSULES_PER_ROW);
        c.fall_speed = 0.0f;  // held where they are looked at
        c.code = CAPSULE_KINDS[i].code;
        c.spin = 0.0f;
    }
}

void capsules_measure(const PlayPicture& p, int look)
{
    for (int i = 0; i < CAPSULE_KIND_COUNT; ++i) {
        const BonusCapsule& c = g_capsules[i];
        float x0, y0, x1, y1;
        p.to_screen(c.x - CAPSULE_HALF_X, c.y - CAPSULE_HALF_Y, FIELD_DEPTH, &x0, &y0);
        p.to_screen(c.x + CAPSULE_HALF_X, c.y + CAPSULE_HALF_Y, FIELD_DEPTH, &x1, &y1);
        g_gallery.capsules[look][size_t(i)] = cells_of(int(x0), int(y0), int(x1), int(y1), [&](int x, int y) {
            if (!p.inside(x, y)) return std::array<float, 3>{};
            const uint8_t* c8 = p.at(x, y);
            return std::array<float, 3>{float(c8[0]), float(c8[1]), float(c8[2])};
        });
    }
    g_gallery.capsules_seen[look] = true;
}

// Every bonus whose icon the column shows, on (true) or off.
void icons_set(bool on)
{
    const int v = on ? 1 : 0;
    g_gun_level = 3 * v;
    g_paddle_vertical = g_hold = g_helper_active = v;
    g_wall_timer = g_firewall_timer = 1000 * v;
    g_paddle.target_width = on ? 1.5f : 1.0f;
    g_balls[1] = g_balls[0];
    g_ball_count = on ? 2 : 1;
    Ball& b = g_balls[0];
    b.kind = on ? 2 : 1;
    g_balls[1].kind = 3;
    b.steer = b.bomb_timer = v;
    b.splits = -v;
    b.size = 1 + v;
}

// The likeness of an icon of w x h pixels whose pixel (x, y) `colour` gives.
template <typename Colour>
Likeness likeness_of(int w, int h, Colour colour)
{
    Likeness sum{};
    std::array<int, 9> count{};
    const float span = ICON_MIDDLE_TO - ICON_MIDDLE_FROM;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / float(w) - ICON_MIDDLE_FROM;
            const float v = (float(y) + 0.5f) / float(h) - ICON_MIDDLE_FROM;
            if (u < 0 || v < 0 || u >= span || v >= span) continue;
            const size_t cell = size_t(int(v / span * 3) * 3 + int(u / span * 3));
            const Colour3 c = colour(x, y);
            for (size_t k = 0; k < 3; ++k) sum[cell][k] += c[k];
            count[cell]++;
        }
    for (size_t i = 0; i < sum.size(); ++i)
        for (float& v : sum[i]) v = count[i] ? v / float(count[i]) : 0.0f;
    return sum;
}

float likeness_distance(const Likeness& a, const Likeness& b)
{
    float sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::hypot(a[i][0] - b[i][0], a[i][1] - b[i][1], a[i][2] - b[i][2]);
    return sum / float(a.size());
}

// The icons as drawn (half see-through over the field), from the frame with
// them and the same frame without them.
void icons_measure(const PlayPicture& p)
{
    const int s = p.width * 32 / 1024;
    const float step = 1.3f * float(s);
    const float y0 = 0.92f * float(p.height);  // the HUD is drawn flat in both looks
    const int x = int(float(p.width) - step);
    const auto icon_colour = [&](int px, int py) {
        Colour3 c{};
        if (!p.inside(px, py)) return c;
        const size_t at = (size_t(py) * size_t(p.width) + size_t(px)) * 3;
        for (int k = 0; k < 3; ++k)
            c[size_t(k)] = std::clamp(2.0f * g_icons_shown[at + size_t(k)] - float(p.rgb[at + size_t(k)]), 0.0f, 255.0f);
        return c;
    };
    for (int n = 0; n < ICON_COUNT; ++n) {
        const int y = int(y0 - float(n) * step);
        g_gallery.icons[size_t(n)] = cells_of(x, y, x + s, y + s, icon_colour);
        g_gallery.icon_likenesses[size_t(n)] =
            likeness_of(s, s, [&](int px, int py) { return icon_colour(x + px, y + py); });
    }
    g_gallery.icons_seen = true;
}

// The likeness of the set's icon picture n.
Likeness icon_picture_likeness(const std::string& data_set, int n)
{
    Image picture;
    png_read((data_set + "/data/gfx/iconesbonus/bonus" + std::to_string(n) + ".png").c_str(), picture,
             AlphaMode::Opaque);
    if (!picture.pixels) return {};
    const Likeness l = likeness_of(picture.width, picture.height, [&](int x, int y) {
        const uint8_t* c = &picture.pixels[4 * (size_t(y) * size_t(picture.width) + size_t(x))];
        return Colour3{float(c[0]), float(c[1]), float(c[2])};
    });
    image_free(picture);
    return l;
}

// Each icon shown is its own bonus's picture: the likest of all the set's
// icon pictures.
void expect_own_pictures(const std::string& data_set)
{
    std::array<Likeness, ICON_PICTURE_COUNT + 1> pictures{};
    for (int k = 1; k <= ICON_PICTURE_COUNT; ++k) pictures[size_t(k)] = icon_picture_likeness(data_set, k);
    float least_margin = 1e9f;
    for (int n = 0; n < ICON_COUNT; ++n) {
        int likest = 0;
        float best = 1e9f, second = 1e9f;
        for (int k = 1; k <= ICON_PICTURE_COUNT; ++k) {
            const float d = likeness_distance(g_gallery.icon_likenesses[size_t(n)], pictures[size_t(k)]);
            second = std::min(second, std::max(d, best));
            if (d < best) best = d, likest = k;
        }
        least_margin = std::min(least_margin, second - best);
        EXPECT_EQ(likest, ICON_PICTURES[n]) << "the " << ICON_NAMES[n] << " icon shows picture " << likest;
    }
    std::printf("bonus icons: each likest its own picture, nearer it than any other by %.1f at least\n", least_margin);
}

// Every pair of the grids that does not stand apart.
template <size_t N>
void expect_apart(const std::array<Cells, N>& grids, const char* what, const char* (*name)(size_t))
{
    float least = 1e9f;
    for (size_t a = 0; a < N; ++a)
        for (size_t b = a + 1; b < N; ++b) {
            const float d = cells_distance(grids[a], grids[b]);
            least = std::min(least, d);
            EXPECT_GE(d, APART) << what << ": " << name(a) << " and " << name(b) << " look alike";
        }
    std::printf("%s: the closest two are %.1f apart\n", what, least);
}

// Sets paddle case i: the flat look's cases first, then the 3D look's.
void paddle_case_set(int i)
{
    const PaddleCase& c = PADDLE_CASES[i % PADDLE_CASE_COUNT];
    g_setting_3d_off = i < PADDLE_CASE_COUNT ? 1 : 0;
    g_paddle.width = g_paddle.target_width = c.width;
    g_paddle.x = c.x;
    g_paddle.vx = 0.0f;
    g_paddle_look = c.look;
    g_paddle_look_previous = -1;
    g_paddle_look_fade = 1.0f;
    g_gun_level = c.look >= 2 ? c.guns : 0;
    g_paddle_glow_fade = 1.0f;  // the end caps' glow, as after a bonus
    g_respawn_grace = 0;
    g_ice = c.ice ? 1 : 0;
    g_ice_fade = c.ice ? 1.0f : 0.0f;
}

// Two scenes over a field held still, in each look, the flat look first: the
// column of icons, and a guardian's end. The HUD keeps its values (the
// watcher puts them back before each frame); the only ball is a stuck bomb
// held above the bricks, no particle is left and the background's sparkles
// are out of sight, so that nothing but the HUD changes the bottom lines and
// the side rail.
//
// The icons: a frame without them, then one with those of the bonuses that
// change nothing else near the rail (guns, vertical, sticky, helper,
// steering, split, wider), whose squares must show the rail outside their
// discs as the frame without them does.
//
// The guardian: the set's first, its energy set to one, drawn for a few
// frames, then its last hit, and the frames after its explosion compared with
// the one before it.
constexpr int STILL_ICON_FRAMES = 2;  // without the icons, then with them
constexpr int GUARDIAN_ALIVE_FRAMES = 3;
constexpr int GUARDIAN_DEAD_FRAMES = 30;  // the blast ring runs for half a second, then more
constexpr int STILL_STEPS = 1 + STILL_ICON_FRAMES + GUARDIAN_ALIVE_FRAMES + GUARDIAN_DEAD_FRAMES;
constexpr int HUD_SLACK = 6;  // largest channel difference of an unchanged HUD pixel
constexpr int QUIET_ICON_COUNT = 7;
constexpr float ICON_CORNER_FROM = 1.1f;  // radius, in disc radii, past which a pixel is a corner's
constexpr int ICON_CORNER_SLACK = 8;      // largest channel difference of an unchanged corner pixel

struct HudValues {
    int score = 0, lives = 0;
    float energy = 0, charge = 0;
};

// What the icons' squares show outside their discs: the pixels looked at,
// those unlike the frame without the icons, and the largest channel
// difference.
struct IconCorners {
    int looked = 0, changed = 0, worst = 0;
};

struct StillReport {
    IconCorners corners;
    int killed_frames = 0;            // frames drawn after the last hit with the guardian at 0
    std::vector<int> changed_pixels;  // per frame after the hit: HUD pixels unlike the frame before it
};

std::array<StillReport, 2> g_still;  // by look, as LookReport
bool g_guardian_loaded = false;
HudValues g_hud_kept;
std::vector<uint8_t> g_without_icons;
std::vector<uint8_t> g_hud_before;

// The HUD's own part of the bottom lines: the lives' column, then the rows
// of the labels, the score and the bars, as one list of RGB pixels.
std::vector<uint8_t> hud_pixels(const PlayPicture& p)
{
    std::vector<uint8_t> out;
    const auto take = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.insert(out.end(), p.at(x, y), p.at(x, y) + 3);
    };
    take(0, int(0.8f * p.height), p.width / 10, int(0.93f * p.height));
    take(0, int(0.93f * p.height), p.width, p.height);
    return out;
}

// Pixels of two lists of the same part of the screen that differ.
int pixels_changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int changed = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        changed += std::abs(a[i] - b[i]) > HUD_SLACK || std::abs(a[i + 1] - b[i + 1]) > HUD_SLACK ||
                   std::abs(a[i + 2] - b[i + 2]) > HUD_SLACK;
    return changed;
}

// The bonuses of the quiet icons, on or off.
void quiet_icons_set(bool on)
{
    const int v = on ? 1 : 0;
    g_gun_level = v;
    g_paddle_vertical = g_hold = g_helper_active = v;
    g_balls[0].steer = v;
    g_balls[0].splits = -v;
    g_paddle.target_width = on ? 1.5f : 1.0f;
}

// The quiet icons' corners in the frame with them against the frame without.
IconCorners icon_corners(const PlayPicture& p)
{
    const float s = float(p.width * 32 / 1024), step = 1.3f * s;
    const float left = float(p.width) - step, bottom = 0.92f * float(p.height);
    IconCorners c;
    for (int n = 0; n < QUIET_ICON_COUNT; ++n) {
        const float top = bottom - float(n) * step;
        for (int y = int(top); y <= int(top + s); ++y)
            for (int x = int(left); x <= int(left + s); ++x) {
                const float u = (float(x) + 0.5f - left) / s - 0.5f, v = (float(y) + 0.5f - top) / s - 0.5f;
                if (!p.inside(x, y) || std::fabs(u) > 0.5f || std::fabs(v) > 0.5f ||
                    2.0f * std::hypot(u, v) < ICON_CORNER_FROM)
                    continue;
                const size_t at = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
                int d = 0;
                for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(g_without_icons[at + k] - p.rgb[at + k]));
                c.looked++;
                c.changed += d > ICON_CORNER_SLACK;
                c.worst = std::max(c.worst, d);
            }
    }
    return c;
}

// The HUD's values as kept, the bomb stuck where it was put and the
// background's sparkles out of sight.
void still_hold()
{
    for (Vec3& sparkle : g_sparkles) sparkle.x = 1000.0f;
    g_score = g_hud_kept.score;
    g_pending_points = 0;
    g_lives = g_hud_kept.lives;
    g_energy = g_hud_kept.energy;
    g_gigablitz_charge = g_hud_kept.charge;
    g_balls[0].bomb_timer = 500;
}

// The still field in the look, with the set's first guardian, its energy at
// one and nothing of it that fires or releases enemies; the only ball a stuck
// bomb, moving across (so not resting on the paddle) and not down (so the
// view stays).
bool still_set(int look)
{
    if (look == 1) {
        const std::string path = std::string(g_boss_file_prefix ? g_boss_file_prefix : "") + "1.txt";
        g_guardian_loaded = boss_load(path.c_str());
        if (!g_guardian_loaded) return false;
        g_level.boss = 1;
        g_boss_energy_start = g_boss.NRJ;
    }
    g_boss.NRJ = 1;
    g_boss.fire_chance = g_boss.spawn_chance = g_boss.thunder_chance = g_boss.beam_chance = 0;
    g_capsule_count = 0;
    g_particle_count = 0;  // the flames of the gallery's fire wall among them
    icons_set(false);
    paddle_case_set(0);
    g_setting_3d_off = look;
    g_ball_count = 1;
    g_balls[0].x = 0.2f;
    g_balls[0].y = g_camera_y + 0.1f;
    g_balls[0].vx = 0.003f;
    g_balls[0].vy = 0.0f;
    g_balls[0].holder = -1;
    g_hud_kept = {g_score, g_lives, g_energy, g_gigablitz_charge};
    still_hold();
    return true;
}

// Step k of the still scenes; false once both looks are done.
bool still_step(const PlayPicture& p, int k)
{
    const int look = k < STILL_STEPS ? 1 : 0;
    const int i = k % STILL_STEPS;
    constexpr int ICONS_SHOWN = STILL_ICON_FRAMES, LAST_ALIVE = STILL_ICON_FRAMES + GUARDIAN_ALIVE_FRAMES;
    StillReport& report = g_still[size_t(look)];
    if (i == 0) {
        if (!still_set(look)) return false;
    } else if (i < ICONS_SHOWN) {
        g_without_icons = p.rgb;
        quiet_icons_set(true);
    } else if (i == ICONS_SHOWN) {
        report.corners = icon_corners(p);
        quiet_icons_set(false);
    } else if (i == LAST_ALIVE) {
        g_hud_before = hud_pixels(p);
        boss_hit_test(g_boss.x, g_boss.y, 1);
    } else if (i > LAST_ALIVE) {
        report.killed_frames += g_boss.NRJ == 0;
        report.changed_pixels.push_back(pixels_changed(hud_pixels(p), g_hud_before));
    }
    still_hold();
    if (k + 1 < 2 * STILL_STEPS) return true;
    boss_free();
    g_level.boss = 0;
    return false;
}

// After the paddle cases, one look a step (each change drawn twice, as the
// paddle cases are): the capsules and the icons in the 3D look, the same
// frame without the icons, the capsules in the flat look; then the still
// scenes.
bool gallery_step(const PlayPicture& p, int look_step)
{
    switch (look_step) {
    case 0:
        paddle_case_set(0);
        g_setting_3d_off = 0;
        capsules_set();
        icons_set(true);
        return true;
    case 1:
        capsules_measure(p, 0);
        g_icons_shown = p.rgb;
        icons_set(false);
        return true;
    case 2:
        icons_measure(p);
        g_setting_3d_off = 1;
        return true;
    case 3:
        capsules_measure(p, 1);
        return still_step(p, 0);
    default:
        return still_step(p, look_step - 3);
    }
}

// The main menu's first frames: with the glowing backdrop off, the title in
// the 3D look, then in the flat look; then back to the settings at start.
void watch_menu(int frame, const PlayPicture& p)
{
    if (frame == 0) {
        g_setting_glow = 0;
    } else if (frame == 2) {
        g_report[0].title_gold = title_gold_pixels(p);
        g_setting_3d_off = 1;
    } else if (frame == 4) {
        g_report[1].title_gold = title_gold_pixels(p);
        g_setting_3d_off = 0;
        g_setting_glow = 1;
    }
}

// The run's script, one step a frame; what a step sets shows in the next
// step's picture. Step 0 sets the 3D look; steps 1..10 look at the ball in
// it and the last of them switches to the flat look; steps 11..20 look at the
// ball in the flat look; then each paddle case is set on one step and looked
// at on the next.
bool watch(const PlayPicture& p)
{
    const int step = g_step++;
    LookReport& report = g_report[p.tilted ? 0 : 1];
    if (step == 0) {
        g_setting_3d_off = 0;
        return true;
    }
    if (step <= 2 * BALL_FRAMES) {
        const Ball& ball = g_balls[0];
        if (g_ball_count > 0 && ball.y < g_paddle.y - 0.05f) {
            report.ball_frames++;
            const int found = ball_pixels(p, ball);
            report.ball_pixels.push_back(found);
            report.ball_seen += found >= BALL_PIXELS;
        }
        if (step % BALL_FRAMES == 0) {
            hud_check(p, &report);
            report.golden = golden_of(p);
            g_setting_3d_off = 1;
        }
        if (step == 2 * BALL_FRAMES) paddle_case_set(0);
        return true;
    }
    // Each case is set, drawn twice (the view follows the paddle one frame
    // late), then looked at.
    const int since = step - 2 * BALL_FRAMES - 1;
    if (since % 2 == 0) return true;
    const int looked = since / 2;
    if (looked >= 2 * PADDLE_CASE_COUNT) return gallery_step(p, looked + 1 - 2 * PADDLE_CASE_COUNT);
    const int c = looked % PADDLE_CASE_COUNT;
    report.paddle[c] = paddle_row(p, PADDLE_ROW);
    report.paddle_low[c] = paddle_row(p, PADDLE_LOW_ROW);
    if (PADDLE_CASES[c].ice) report.ice[c] = ice_row(p);
    report.end_scraps[c] = end_scraps(p);
    if (c == SHADOW_CASE) report.shadow = shadow_report(p);
    report.tilted = p.tilted;
    report.paddle_end_slack = PADDLE_EDGE_PX;
    if (p.tilted) {
        // The model's end caps show only with an overlay (glow, malus): without
        // one the paddle's body stops a cap short of each end.
        float a, b, y;
        p.to_screen(0.5f, g_paddle.y, FIELD_DEPTH, &a, &y);
        p.to_screen(0.5f + 1.0f / 120.0f, g_paddle.y, FIELD_DEPTH, &b, &y);
        report.paddle_end_slack += int(std::ceil(b - a));
    }
    report.paddle_checked[c] = true;
    if (looked + 1 < 2 * PADDLE_CASE_COUNT) {
        paddle_case_set(looked + 1);
        return true;
    }
    return gallery_step(p, looked + 1 - 2 * PADDLE_CASE_COUNT);
}

void expect_look(const LookReport& r, const char* look)
{
    SCOPED_TRACE(look);
    std::printf("%s: main menu with the glow off: %d gold pixels of the title\n", look, r.title_gold);
    EXPECT_GE(r.title_gold, TITLE_GOLD_PIXELS) << "the title's letter faces";
    std::string pixels;
    for (int n : r.ball_pixels) pixels += std::to_string(n) + " ";
    std::printf("%s: ball seen in %d of %d frames (ball pixels per frame: %s)\n", look, r.ball_seen, r.ball_frames,
                pixels.c_str());
    EXPECT_EQ(r.ball_frames, BALL_FRAMES) << "the ball was not in flight";
    EXPECT_GE(r.ball_seen, BALL_FRAMES_SEEN) << "ball pixels per frame: " << pixels;
    for (int c = 0; c < PADDLE_CASE_COUNT; ++c) {
        const PaddleRow& row = r.paddle[c];
        const char* name = PADDLE_CASES[c].name;
        std::printf("%s: paddle %s: widest gap %d px, short of the ends by %d and %d px; walls lit over %.2f and "
                    "%.2f\n",
                    look, name, row.gap, row.left_miss, row.right_miss, row.wall_cover[0], row.wall_cover[1]);
        EXPECT_TRUE(r.paddle_checked[c]) << name;
        if (!PADDLE_CASES[c].ice) {  // the ice is cyan from end to end
            std::printf("%s: paddle %s: %d pixels of colour scraps at its ends\n", look, name, r.end_scraps[c]);
            EXPECT_EQ(r.end_scraps[c], 0) << name;
        }
        const int wall = PADDLE_CASES[c].wall;
        if (wall >= 0) {
            EXPECT_GE(row.wall_cover[wall], WALL_COVER) << name;
        }
        EXPECT_LE(row.gap, PADDLE_GAP_PX) << name;
        EXPECT_LE(row.left_miss, r.paddle_end_slack) << name;
        EXPECT_LE(row.right_miss, r.paddle_end_slack) << name;
        if (PADDLE_CASES[c].ice) {
            const IceRow& ice = r.ice[c];
            std::printf("%s: paddle %s: widest gap in the ice %d px, short of the ends by %d and %d px, %d ice pixels "
                        "past them\n",
                        look, name, ice.gap, ice.left_miss, ice.right_miss, ice.past_ends);
            EXPECT_LE(ice.gap, PADDLE_GAP_PX) << name;
            EXPECT_LE(ice.left_miss, PADDLE_EDGE_PX) << name;
            EXPECT_LE(ice.right_miss, PADDLE_EDGE_PX) << name;
            EXPECT_EQ(ice.past_ends, 0) << name;
        }
        if (r.tilted) continue;
        const PaddleRow& low = r.paddle_low[c];
        std::printf("%s: paddle %s, lower row: widest gap %d px, short of the ends by %d and %d px\n", look, name,
                    low.gap, low.left_miss, low.right_miss);
        EXPECT_LE(low.gap, PADDLE_GAP_PX) << name << ", lower row";
        EXPECT_LE(low.left_miss, PADDLE_EDGE_PX) << name << ", lower row";
        EXPECT_LE(low.right_miss, PADDLE_EDGE_PX) << name << ", lower row";
    }
    if (r.tilted) {
        const ShadowReport& shadow = r.shadow;
        std::printf("%s: paddle shadow: %d pixels beside the paddle, %d past the shadow's ends, %d deep, %d rows "
                    "across its edges\n",
                    look, shadow.beside, shadow.past_ends, shadow.depth, shadow.edge_rows);
        EXPECT_GE(shadow.beside, SHADOW_PIXELS);
        EXPECT_EQ(shadow.past_ends, 0) << "the shadow is wider than the paddle";
        EXPECT_GE(shadow.edge_rows, SHADOW_EDGE_ROWS) << "the shadow's edges are hard";
    }
    std::printf("%s: label pixels %d %d %d, energy bar lit over %.2f of its columns\n", look, r.label_pixels[0],
                r.label_pixels[1], r.label_pixels[2], r.energy_bar_cover);
    for (int k = 0; k < 3; ++k) EXPECT_GE(r.label_pixels[k], LABEL_PIXELS) << "label " << k;
    EXPECT_GE(r.energy_bar_cover, ENERGY_BAR_COVER);
}

TEST(play, Level1InBothLooks)
{
    const std::string data_set = GAME_DATA_SET_DIR;
    g_ball_colours = ball_sprite_colours(data_set);
    ASSERT_FALSE(g_ball_colours.empty());
    ScratchFolder scratch;
    g_report = {};
    g_still = {};
    g_guardian_loaded = false;
    g_step = 0;
    bool watched = false;
    EXPECT_EQ(players_eye_play::run(PROGRAM_NAME, data_set, scratch.path(), watch_menu, watch, &watched), 0);
    ASSERT_TRUE(watched) << "play was never reached";
    expect_look(g_report[0], "3D look");
    expect_look(g_report[1], "flat look");
    const int w = 800 / GOLDEN_STEP, h = 600 / GOLDEN_STEP;
    ASSERT_TRUE(g_gallery.capsules_seen[0] && g_gallery.capsules_seen[1] && g_gallery.icons_seen);
    const auto capsule_name = [](size_t i) { return CAPSULE_KINDS[i].name; };
    expect_apart(g_gallery.capsules[0], "capsules in the 3D look", capsule_name);
    expect_apart(g_gallery.capsules[1], "capsules in the flat look", capsule_name);
    expect_apart(g_gallery.icons, "bonus icons", [](size_t i) { return ICON_NAMES[i]; });
    expect_own_pictures(data_set);
    ASSERT_TRUE(g_guardian_loaded) << "the first guardian did not load";
    for (int look : {1, 0}) {
        const StillReport& r = g_still[size_t(look)];
        const char* name = look == 0 ? "3D look" : "flat look";
        SCOPED_TRACE(name);
        const IconCorners& c = r.corners;
        std::printf("%s: %d of %d pixels of the icons' corners unlike the frame without them, by %d at most\n",
                    name, c.changed, c.looked, c.worst);
        EXPECT_GT(c.looked, QUIET_ICON_COUNT * 20);
        EXPECT_EQ(c.changed, 0) << "the icons' squares show past their discs";
        std::string changed;
        int frames_changed = 0;
        for (int n : r.changed_pixels) {
            changed += std::to_string(n) + " ";
            frames_changed += n > 0;
        }
        std::printf("%s: HUD pixels unlike those before the guardian's last hit, frame by frame: %s\n", name,
                    changed.c_str());
        EXPECT_EQ(r.killed_frames, GUARDIAN_DEAD_FRAMES) << "the guardian was not brought down";
        EXPECT_EQ(int(r.changed_pixels.size()), GUARDIAN_DEAD_FRAMES);
        EXPECT_EQ(frames_changed, 0) << "HUD pixels changed, frame by frame: " << changed;
    }
    golden_picture_compare(std::string(GAME_SOURCE_DIR) + "/tests/app/golden/players_eye_play_3d.png",
                           g_report[0].golden, w, h);
    golden_picture_compare(std::string(GAME_SOURCE_DIR) + "/tests/app/golden/players_eye_play_flat.png",
                           g_report[1].golden, w, h);
}

}  // namespace
