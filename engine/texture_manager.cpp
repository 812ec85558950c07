#include "engine/render_steps.h"
#include "engine/texture_manager.h"

#include "engine/renderer.h"
#include "engine/texture_pixels.h"

#include <cstdlib>
#include <cstring>

TextureMaterial::TextureMaterial() : power(20)
{
    for (int i = 0; i < 4; ++i)
        ambient[i] = diffuse[i] = specular[i] = 1.0f;
}

static void set_rgba(float* target, float r, float g, float b, float a)
{
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = a;
}

void TextureMaterial::set_ambient(TextureMaterial* material, float r, float g, float b, float a)
{
    if (material)
        set_rgba(material->ambient, r, g, b, a);
}

void TextureMaterial::set_diffuse(TextureMaterial* material, float r, float g, float b, float a)
{
    if (material)
        set_rgba(material->diffuse, r, g, b, a);
}

void TextureMaterial::set_specular(TextureMaterial* material, float r, float g, float b, float a)
{
    if (material)
        set_rgba(material->specular, r, g, b, a);
}

// ---- records

TextureRecord::~TextureRecord()
{
    release();
    clear_dirty_rects();
    free(owner_tag);
}

void TextureRecord::release()
{
    release_and_clear(d3d_texture);
    delete material;
    material = nullptr;
}

// Packs one RGBA texel into the locked row at column x.
static void write_texel(uint8_t* row, int x, int format, const uint8_t* rgba)
{
    switch (format) {
    case TEXTURE_FORMAT_R5G6B5:
        reinterpret_cast<uint16_t*>(row)[x] = texel_pack_r5g6b5(rgba);
        break;
    case TEXTURE_FORMAT_X1R5G5B5:
        reinterpret_cast<uint16_t*>(row)[x] = texel_pack_x1r5g5b5(rgba);
        break;
    case TEXTURE_FORMAT_A4R4G4B4:
        reinterpret_cast<uint16_t*>(row)[x] = texel_pack_a4r4g4b4(rgba);
        break;
    default:
        reinterpret_cast<uint32_t*>(row)[x] = texel_pack_argb32(rgba);
        break;
    }
}

// Writes a w x h RGBA picture into one locked level.
static void write_level(RenderTexture* texture, int level, int format, const uint8_t* rgba, int w, int h)
{
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(level, &locked, nullptr, 0)) || !locked.pBits)
        return;
    uint8_t* row = static_cast<uint8_t*>(locked.pBits);
    for (int y = 0; y < h; ++y, row += locked.Pitch)
        for (int x = 0; x < w; ++x)
            write_texel(row, x, format, rgba + (static_cast<size_t>(y) * w + x) * 4);
    texture->UnlockRect(level);
}

// Shared by both creations: the candidates are tried in order and the first
// texture made is filled, level by level.
static void create_with_formats(TextureRecord* record, int w, int h, const uint8_t* pixels, int source_width,
                                int source_height, bool mip_chain, bool dither, const D3DFORMAT* formats,
                                const int* codes, int candidates, int failed_code)
{
    record->format = failed_code;
    record->material = nullptr;
    int levels = mip_chain ? texture_mip_levels(w, h) : 1;
    uint8_t* level0 = texture_resample(pixels, source_width, source_height, w, h, dither);
    if (!level0 || !record->device) {
        free(level0);
        return;
    }
    for (int i = 0; i < candidates; ++i) {
        if (SUCCEEDED(render_create_texture(record->device, w, h, levels, 0, formats[i], D3DPOOL_MANAGED,
                                            &record->d3d_texture)) &&
            record->d3d_texture) {
            record->format = codes[i];
            break;
        }
        record->d3d_texture = nullptr;
    }
    if (!record->d3d_texture) {
        free(level0);
        return;
    }
    uint8_t* level = level0;
    int lw = w;
    int lh = h;
    for (int i = 0; i < levels && level; ++i) {
        write_level(record->d3d_texture, i, record->format, level, lw, lh);
        if (i + 1 < levels) {
            uint8_t* next = halve_image(level, lw, lh, 4);
            free(level);
            level = next;
            lw /= 2;
            lh /= 2;
        }
    }
    free(level);
}

void TextureRecord::create_16bit(int w, int h, const uint8_t* pixels, int source_width, int source_height,
                                 bool alpha, bool clamped, bool mip_chain, bool dither)
{
    clamp = clamped ? 1 : 0;
    mips = mip_chain ? 1 : 0;
    width = w;
    height = h;
    static const D3DFORMAT OPAQUE_FORMATS[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4};
    static const int OPAQUE_CODES[] = {TEXTURE_FORMAT_R5G6B5, TEXTURE_FORMAT_X1R5G5B5, TEXTURE_FORMAT_A4R4G4B4};
    if (alpha)
        create_with_formats(this, w, h, pixels, source_width, source_height, mip_chain, dither, OPAQUE_FORMATS + 2,
                            OPAQUE_CODES + 2, 1, TEXTURE_FORMAT_16BIT_FAILED);
    else
        create_with_formats(this, w, h, pixels, source_width, source_height, mip_chain, dither, OPAQUE_FORMATS,
                            OPAQUE_CODES, 3, TEXTURE_FORMAT_16BIT_FAILED);
}

void TextureRecord::create_32bit(int w, int h, const uint8_t* pixels, int source_width, int source_height,
                                 bool alpha, bool clamped, bool mip_chain)
{
    clamp = clamped ? 1 : 0;
    mips = mip_chain ? 1 : 0;
    width = w;
    height = h;
    static const D3DFORMAT FORMATS[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    static const int CODES[] = {TEXTURE_FORMAT_X8R8G8B8, TEXTURE_FORMAT_A8R8G8B8};
    if (alpha)
        create_with_formats(this, w, h, pixels, source_width, source_height, mip_chain, false, FORMATS + 1,
                            CODES + 1, 1, TEXTURE_FORMAT_32BIT_FAILED);
    else
        create_with_formats(this, w, h, pixels, source_width, source_height, mip_chain, false, FORMATS, CODES, 2,
                            TEXTURE_FORMAT_32BIT_FAILED);
}

void TextureRecord::update_rect(int x, int y, int w, int h, const uint8_t* pixels)
{
    if (!d3d_texture || !pixels || w <= 0 || h <= 0)
        return;
    // Clip to the texture; the source keeps its own stride.
    int left = x < 0 ? 0 : x;
    int top = y < 0 ? 0 : y;
    int right = x + w > width ? width : x + w;
    int bottom = y + h > height ? height : y + h;
    if (left >= right || top >= bottom)
        return;
    RECT rect = {left, top, right, bottom};
    D3DLOCKED_RECT locked = {};
    if (FAILED(d3d_texture->LockRect(0, &locked, &rect, D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE)) ||
        !locked.pBits)
        return;
    add_dirty_rect(left, top, right, bottom);
    uint8_t* row = static_cast<uint8_t*>(locked.pBits);
    for (int ty = top; ty < bottom; ++ty, row += locked.Pitch) {
        const uint8_t* source = pixels + (static_cast<size_t>(ty - y) * w + (left - x)) * 4;
        for (int tx = 0; tx < right - left; ++tx)
            write_texel(row, tx, format, source + tx * 4);
    }
    d3d_texture->UnlockRect(0);
}

void TextureRecord::add_dirty_rect(int left, int top, int right, int bottom)
{
    DirtyRect* rect = static_cast<DirtyRect*>(malloc(sizeof(DirtyRect)));
    if (!rect)
        return;
    *rect = {left, top, right, bottom, dirty_rects};
    dirty_rects = rect;
    ++dirty_count;
}

void TextureRecord::clear_dirty_rects()
{
    while (dirty_rects) {
        DirtyRect* next = dirty_rects->next;
        free(dirty_rects);
        dirty_rects = next;
    }
    dirty_count = 0;
}

RECT dirty_rect_union(const DirtyRect* list)
{
    RECT all = {list->left, list->top, list->right, list->bottom};
    for (const DirtyRect* r = list->next; r; r = r->next) {
        if (r->left < all.left)
            all.left = r->left;
        if (r->top < all.top)
            all.top = r->top;
        if (r->right > all.right)
            all.right = r->right;
        if (r->bottom > all.bottom)
            all.bottom = r->bottom;
    }
    return all;
}

void TextureRecord::flush_dirty_rects()
{
    if (!dirty_rects)
        return;
    RECT all = dirty_rect_union(dirty_rects);
    if (d3d_texture)
        d3d_texture->AddDirtyRect(&all);
    clear_dirty_rects();
}

// ---- manager

TextureManager::~TextureManager()
{
    destroy();
    free(owner_tag);
}

void TextureManager::set_renderer(Renderer* r)
{
    renderer = r;
    set_owner_tag(nullptr);
}

void TextureManager::set_owner_tag(const char* tag)
{
    free(owner_tag);
    owner_tag = tag ? strdup(tag) : nullptr;
}

static bool id_in_table(int id)
{
    return id >= 0 && id < TEXTURE_ID_COUNT;
}

bool TextureManager::has(int id) const
{
    return get(id) != nullptr;
}

TextureRecord* TextureManager::get(int id) const
{
    if (!id_table || !id_in_table(id))
        return nullptr;
    return id_table[id];
}

TextureRecord* TextureManager::append_record(int id)
{
    TextureRecord* record = new TextureRecord();
    record->id = id;
    record->owner_tag = owner_tag ? strdup(owner_tag) : nullptr;
    record->set_device(renderer ? renderer->device : nullptr);
    record->previous = last;
    if (last)
        last->next = record;
    else
        first = record;
    last = record;
    ++count;
    id_table[id] = record;
    return record;
}

TextureRecord* TextureManager::record_at(int id)
{
    if (!id_in_table(id))
        return nullptr;
    if (!id_table) {
        id_table = static_cast<TextureRecord**>(calloc(TEXTURE_ID_COUNT, sizeof(TextureRecord*)));
        if (!id_table)
            return nullptr;
    }
    remove(id);
    return append_record(id);
}

TextureRecord* TextureManager::record_at_free_id()
{
    for (int id = 0; id < TEXTURE_ID_COUNT; ++id)
        if (!id_table || !id_table[id])
            return record_at(id);
    return nullptr;
}

void TextureManager::fill(TextureRecord* record, int w, int h, const uint8_t* pixels, int source_width,
                          int source_height, int flags)
{
    bool alpha = flags & TEXTURE_ALPHA;
    bool clamped = flags & TEXTURE_CLAMP;
    bool mip_chain = flags & TEXTURE_MIPS;
    if (renderer && renderer->options.get("T32") != 0)
        record->create_32bit(w, h, pixels, source_width, source_height, alpha, clamped, mip_chain);
    else
        record->create_16bit(w, h, pixels, source_width, source_height, alpha, clamped, mip_chain,
                             flags & TEXTURE_DITHER);
}

static bool creation_arguments_valid(int w, int h, const uint8_t* pixels, int source_width, int source_height)
{
    return w > 0 && h > 0 && pixels && source_width > 0 && source_height > 0;
}

int TextureManager::create(int w, int h, const uint8_t* pixels, int source_width, int source_height, int flags)
{
    if (!creation_arguments_valid(w, h, pixels, source_width, source_height))
        return -1;
    TextureRecord* record = record_at_free_id();
    if (!record)
        return -1;
    fill(record, w, h, pixels, source_width, source_height, flags);
    return record->id;
}

int TextureManager::create_at(int id, int w, int h, const uint8_t* pixels, int source_width, int source_height,
                              int flags)
{
    if (!creation_arguments_valid(w, h, pixels, source_width, source_height))
        return -1;
    TextureRecord* record = record_at(id);
    if (!record)
        return -1;
    fill(record, w, h, pixels, source_width, source_height, flags);
    return id;
}

void TextureManager::update_rect(int id, int x, int y, int w, int h, const uint8_t* pixels)
{
    TextureRecord* record = get(id);
    if (record)
        record->update_rect(x, y, w, h, pixels);
}

void TextureManager::unlink(TextureRecord* record)
{
    if (record->previous)
        record->previous->next = record->next;
    else
        first = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else
        last = record->previous;
    --count;
}

void TextureManager::remove(int id)
{
    TextureRecord* record = get(id);
    if (!record)
        return;
    unlink(record);
    id_table[id] = nullptr;
    delete record;
}

void TextureManager::remove_all()
{
    if (!id_table)
        return;
    for (int id = 0; id < TEXTURE_ID_COUNT; ++id) {
        TextureRecord* record = id_table[id];
        if (!record)
            continue;
        if (!owner_tag || (record->owner_tag && strcmp(record->owner_tag, owner_tag) == 0))
            remove(id);
    }
}

void TextureManager::destroy()
{
    remove_all();
    free(id_table);
    id_table = nullptr;
    while (first) {
        TextureRecord* record = first;
        unlink(record);
        delete record;
    }
}

void TextureManager::flush_dirty_rects()
{
    if (!id_table)
        return;
    for (int id = 0; id < TEXTURE_ID_COUNT; ++id)
        if (id_table[id])
            id_table[id]->flush_dirty_rects();
}
