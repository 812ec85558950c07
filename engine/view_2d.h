// A virtual coordinate space (a play field of fixed size, say) mapped onto the
// current render target, drawn flat or as 3D quads under a tilted view.
#pragma once

struct Renderer;

// What View2D draws: a colour (its alpha unused by the draws), the texture
// coordinates of the top-left and bottom-right corners and a texture id.
struct SpriteQuad {
    float r;
    float g;
    float b;
    float a;
    float u_left;
    float v_top;
    float u_right;
    float v_bottom;
    int texture_id;
};

// Where draw_sprites puts one copy of a sprite, in virtual units.
struct SpritePlace {
    float x;
    float y;
    float w;
    float h;
};

struct View2D {
    Renderer* renderer = nullptr;
    float origin_x = 0.0f;
    float origin_y = 0.0f;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    float virtual_width = 0.0f;
    float virtual_height = 0.0f;
    unsigned char perspective = 0;
    float tilt = 25.0f;

    // Call while the render target the view draws into is current.
    void set_virtual_size(float w, float h);
    // The tilt pivots about the centre of the origin held before this call.
    void set_origin(float x, float y);
    void to_screen(float& x, float& y) const;
    void to_virtual(float& x, float& y) const;
    void draw_line(float x0, float y0, float x1, float y1, float r, float g, float b) const;
    void draw_sprite(const SpriteQuad& s, float x, float y, float w, float h) const;
    void draw_sprite_at_depth(const SpriteQuad& s, float x, float y, float w, float h, float z) const;
    void draw_sprite_alpha(const SpriteQuad& s, float x, float y, float w, float h, float alpha) const;
    // The sprite at every place, in order, as draw_sprite draws each; the
    // tilted view draws them all at once.
    void draw_sprites(const SpriteQuad& s, const SpritePlace* places, int count) const;

    // The projected height factor of the tilt: tan(tilt) x 0.125 + 1, or 1 flat.
    float height_factor() const;
};

extern View2D g_view2d;
