// Textures named by integer ids: a table of 2048 slots, each holding a record
// of one managed-pool texture made from an RGBA picture.
#pragma once

#include "engine/render_device.h"

#include <cstdint>

struct Renderer;

constexpr int TEXTURE_ID_COUNT = 2048;

enum TextureCreateFlag {
    TEXTURE_ALPHA = 1,
    TEXTURE_DITHER = 2,
    TEXTURE_CLAMP = 4,
    TEXTURE_MIPS = 16,
};

// The record's format after creation.
enum TextureFormatCode {
    TEXTURE_FORMAT_R5G6B5 = 0,
    TEXTURE_FORMAT_X1R5G5B5 = 1,
    TEXTURE_FORMAT_A4R4G4B4 = 2,
    TEXTURE_FORMAT_16BIT_FAILED = 3,
    TEXTURE_FORMAT_X8R8G8B8 = -1,
    TEXTURE_FORMAT_A8R8G8B8 = -2,
    TEXTURE_FORMAT_32BIT_FAILED = -3,
};

struct TextureMaterial {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    int power;

    TextureMaterial();
    // Each sets one colour; a null material is ignored.
    static void set_ambient(TextureMaterial* material, float r, float g, float b, float a);
    static void set_diffuse(TextureMaterial* material, float r, float g, float b, float a);
    static void set_specular(TextureMaterial* material, float r, float g, float b, float a);
};

// Right and bottom are exclusive.
struct DirtyRect {
    int left;
    int top;
    int right;
    int bottom;
    DirtyRect* next;
};

// The smallest rectangle holding every rectangle of the list (not empty).
RECT dirty_rect_union(const DirtyRect* list);

struct TextureRecord {
    int id = 0;
    int clamp = 0;
    int format = TEXTURE_FORMAT_16BIT_FAILED;
    int width = 0;
    int height = 0;
    int mips = 0;
    // Our own copy of the manager's tag at creation, so that the caller may
    // free its text while records still carry the tag.
    char* owner_tag = nullptr;
    TextureMaterial* material = nullptr;
    DirtyRect* dirty_rects = nullptr;
    int dirty_count = 0;
    RenderDevice* device = nullptr;
    RenderTexture* d3d_texture = nullptr;
    TextureRecord* next = nullptr;
    TextureRecord* previous = nullptr;

    ~TextureRecord();
    void set_device(RenderDevice* d) { device = d; }
    RenderTexture* texture() const { return d3d_texture; }

    // Resample, pack and upload; the format code tells what could be made.
    void create_16bit(int w, int h, const uint8_t* pixels, int source_width, int source_height, bool alpha,
                      bool clamped, bool mip_chain, bool dither);
    void create_32bit(int w, int h, const uint8_t* pixels, int source_width, int source_height, bool alpha,
                      bool clamped, bool mip_chain);
    // Writes a rectangle of level 0 (clipped to the texture) and remembers it
    // for the end-of-frame upload.
    void update_rect(int x, int y, int w, int h, const uint8_t* pixels);
    void add_dirty_rect(int left, int top, int right, int bottom);
    // Hands the union of the pending rectangles to AddDirtyRect and forgets them.
    void flush_dirty_rects();
    void clear_dirty_rects();
    // Releases the texture and the material.
    void release();
};

class TextureManager {
public:
    TextureRecord* first = nullptr;
    TextureRecord* last = nullptr;
    int count = 0;
    TextureRecord** id_table = nullptr;
    char* owner_tag = nullptr;
    Renderer* renderer = nullptr;

    TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    ~TextureManager();

    void set_renderer(Renderer* r);
    // Copies the tag (null clears it).
    void set_owner_tag(const char* tag);

    bool has(int id) const;
    TextureRecord* get(int id) const;
    // A new record at the id (replacing one held there), or null for an id
    // outside the table.
    TextureRecord* record_at(int id);
    // A new record at the first empty slot, or null when all are used.
    TextureRecord* record_at_free_id();
    // Both give the id, or -1 when nothing was made (bad id, full table,
    // empty size or picture).
    int create(int w, int h, const uint8_t* pixels, int source_width, int source_height, int flags);
    int create_at(int id, int w, int h, const uint8_t* pixels, int source_width, int source_height, int flags);
    void update_rect(int id, int x, int y, int w, int h, const uint8_t* pixels);
    void remove(int id);
    // Every record, or only those whose tag text equals the manager's tag.
    void remove_all();
    void destroy();
    // End of frame: each record's pending rectangles go to AddDirtyRect.
    void flush_dirty_rects();

private:
    TextureRecord* append_record(int id);
    void fill(TextureRecord* record, int w, int h, const uint8_t* pixels, int source_width, int source_height,
              int flags);
    void unlink(TextureRecord* record);
};
