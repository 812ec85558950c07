// The table of a level's textures.
#include "game/level_texture_plan.h"

#include "media/image.h"

namespace {

// Both ends are included: 200 to 207 appends eight ids.
void add_range(std::vector<int>& ids, int first, int last)
{
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
}

std::string numbered(const char* prefix, int n, const char* suffix)
{
    return prefix + std::to_string(n) + suffix;
}

} // namespace

// The ids are written out by hand. Each one must also be covered by level_texture_ids, or freeing
// the level would leave that texture behind.
std::vector<PlannedPicture> level_picture_plan(int border)
{
    using G = PlanGroup;
    const int ramp = AlphaMode::LuminanceRamp;
    const int key = AlphaMode::BlackKey;
    std::vector<PlannedPicture> plan = {
        {63, "data/gfx/divers/fire.png", 0, ramp, 1, G::Effects},
        {62, "data/gfx/divers/fireball.png", 0, ramp, 1, G::Effects},
        {252, "data/gfx/divers/halo.png", 0, ramp, 1, G::Effects},
        {253, "data/gfx/divers/thunder.png", 0, ramp, 1, G::Effects},
        {299, "data/gfx/divers/fireball2.png", 0, ramp, 1, G::Effects},
        {64, "data/gfx/divers/fumee.png", 0, ramp, 1, G::Effects},
    };
    for (int i = 1; i <= 18; ++i) {
        // The files are numbered from 1, so bonus1 gets id 280 and bonus18 gets 297; the icons
        // below run from 400 to 417 in the same way.
        plan.push_back({279 + i, numbered("data/gfx/bonus/bonus", i, ".png"), 64, 0, 0, G::Capsules});
        // An icon's texture keeps its picture's alpha (flags 1): the HUD draws
        // it as a square, whose corners a round icon leaves clear. An RGB
        // picture is opaque all the same.
        plan.push_back({399 + i, numbered("data/gfx/iconesbonus/bonus", i, ".png"), 64, 0, 1, G::Capsules});
    }
    // Maluses 1 to 13 take the ids 86 to 98.
    for (int i = 1; i <= 13; ++i)
        plan.push_back({85 + i, numbered("data/gfx/malus/malus", i, ".png"), 64, 0, 0, G::Capsules});
    // Gems take 65 to 69, directly after the effects' 62 to 64, which lets one range cover both
    // when the ids are listed.
    for (int i = 1; i <= 5; ++i)
        plan.push_back({64 + i, numbered("data/gfx/gems/gems", i, ".png"), 64, 0, 0, G::Capsules});
    plan.push_back({101, "data/gfx/divers/barre.png", 256, ramp, 1, G::Extras});
    plan.push_back({102, "data/gfx/divers/debris.png", 256, ramp, 1, G::Extras});
    plan.push_back({103, "data/gfx/divers/phong.png", 256, ramp, 0, G::Extras});
    // The id stays 104 whichever border is chosen; only the file name changes, so border 3 loads
    // bords_niveau3.png.
    plan.push_back({104, numbered("data/gfx/divers/bords_niveau", border, ".png"), 256, key, 1, G::Extras});
    // k is both the multiplier in the file name and the id offset: multx2 gets 105 and multx5 gets
    // 108.
    for (int k = 2; k <= 5; ++k)
        plan.push_back({103 + k, numbered("data/gfx/mult/multx", k, ".png"), 128, key, 1, G::Extras});
    return plan;
}

std::vector<int> level_texture_ids()
{
    // Nothing derives this list from the picture plan. An id added there, or a texture made in
    // some other way, needs its own entry here.
    std::vector<int> ids = {5, 6, 7, 8, 9, 250, 251, 252, 253, 299};
    add_range(ids, 200, 207);
    add_range(ids, 62, 69);
    add_range(ids, 101, 108);
    add_range(ids, 280, 297);
    // Theme 20 starts at 300 + 5 * 19 = 395 and ends at 399, right below the icons at 400. A
    // higher theme limit would run into them.
    add_range(ids, 300, 399);  // brick themes: 300 + 5 (theme - 1) + frame, 20 themes at most
    add_range(ids, 400, 417);
    add_range(ids, 86, 98);
    add_range(ids, 10, 25);
    return ids;
}
