// Drawing the bricks as 3D boxes. The decisions per brick (which boxes, where,
// how transparent, whether it shines) are made into a list of draws that the
// drawing then plays, so that they can be checked without a device.
#pragma once

#include <cstdint>
#include <vector>

struct BrickDraw {
    enum Kind : uint8_t {
        Layer,     // one opaque box of a brick's stack
        Shine,     // the moving highlight over an unbreakable brick
        Breaking,  // a fading box, with its overlay mark shaded or erased
    };
    Kind kind;
    int type;
    // Box: rotation about x, then about y (degrees), then the translation.
    float rotate_x, rotate_y;
    float x, y, z;
    float alpha;
    // Layer: above 0, the box stands for a whole stack, stretched along z
    // over this span between its bottom and top layers' centres, and lit as
    // its top layer at light_z.
    float stack_span, light_z;
    // Shine: the brick's cells in field units, and the left edge of the
    // highlight in the texture.
    float shine_x, shine_y, shine_w, shine_h, shine_u;
    // Breaking: the overlay mark, shaded with overlay_value or erased.
    int overlay_px, overlay_py, columns, rows, overlay_value;
    bool overlay_shade;
};

// Depth of a brick's top box, and the shine's depth just before it.
constexpr float BRICK_DEPTH_Z = 2.5f;
constexpr float BRICK_SHINE_Z = 2.4875f;

// Stacks of up to this many layers (the most the shipped levels show) are
// drawn box by box; a taller stack is drawn as one stretched box.
constexpr int STACK_LAYERS_DRAWN_APART = 4;

// The draws of every brick instance for a shine clock, in slot order.
std::vector<BrickDraw> bricks_draw_list(float clock);
// Draws the bricks of the level as 3D boxes (the field drawn in 3D).
void bricks_draw_3d(float clock);
