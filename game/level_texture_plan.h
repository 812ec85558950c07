// The textures of a level: one table that the level load and the level free
// both use, so that what one creates the other deletes.
#pragma once

#include <string>
#include <vector>

// When a group of pictures loads during the level load.
enum class PlanGroup {
    Effects,  // fire, fireball, halo, thunder, smoke: as wide as the picture
    Capsules, // bonus pictures and icons, maluses, gems
    Extras,   // bar, debris, phong, the border, the multipliers
};

struct PlannedPicture {
    int id;
    std::string path;
    int size;  // created square size; 0: the picture's own width
    int mode;  // AlphaMode of the load
    int flags; // create_texture flags
    PlanGroup group;
};

// Every picture of the plan loaded from a file, in load order; the border
// picture is the one of the border index.
std::vector<PlannedPicture> level_picture_plan(int border);
// Every texture id a level owns (also those made from the tiles, the grid
// overlay, the sheets, their shadows and the brick themes): the free deletes
// them all.
std::vector<int> level_texture_ids();
