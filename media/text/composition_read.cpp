#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/file_report.h"
#include "engine/core/input_state.h"
#include "media/image.h"
#include "media/jp2_read.h"
#include "media/picture_check.h"
#include "media/png_read.h"
#include "media/text/clouds.h"
#include "media/text/composition.h"
#include "media/text/composition_font.h"
#include "media/text/utf16_reader.h"
#include "platform/win32/win_files.h"

ComposerState g_composer;

namespace {

// Composition files are a few kilobytes; anything far larger is not one.
constexpr size_t COMPOSITION_FILE_MAX = size_t(16) << 20;
// Room for a text's tokens before its closing quote is found.
constexpr size_t TEXT_GATHER_MAX = 4096;

// The part of a line after its first '=' in 8-bit scan form ("" without one).
std::string after_equals(const std::u16string& line)
{
    size_t eq = line.find(u'=');
    return eq == std::u16string::npos ? std::string() : utf16_to_scan_text(line.substr(eq + 1));
}

// The text between the first two double quotes; false when there are fewer.
bool quoted_name(const std::u16string& line, std::u16string& name)
{
    size_t open = line.find(u'"');
    if (open == std::u16string::npos) return false;
    size_t close = line.find(u'"', open + 1);
    if (close == std::u16string::npos) return false;
    name = line.substr(open + 1, close - open - 1);
    return true;
}

void test_font_line(const std::u16string& line, CompositionFont& font, std::u16string& file, bool& has_file)
{
    std::string args = after_equals(line);
    if (utf16_contains(line, "FICHIER") && quoted_name(line, file)) has_file = true;
    if (utf16_contains(line, "OMBRAGE")) {
        font.shadow = 1;
        std::sscanf(args.c_str(), "(%d,%d)", &font.shadow_dx, &font.shadow_dy);
    }
    if (utf16_contains(line, "SIZE")) std::sscanf(args.c_str(), "%d", &font.size);
    if (utf16_contains(line, "GRAS")) font.bold = 1;
    if (utf16_contains(line, "OUTLINE")) std::sscanf(args.c_str(), "%d", &font.outline);
    if (utf16_contains(line, "DEGRADE")) {
        font.gradient = 1;
        std::sscanf(args.c_str(), "(%d,%d,%d)/(%d,%d,%d)", &font.first_colour[0], &font.first_colour[1],
                    &font.first_colour[2], &font.second_colour[0], &font.second_colour[1], &font.second_colour[2]);
    }
    if (utf16_contains(line, "SINUS")) font.gradient = 2;
}

void read_font(Utf16Reader& reader, Composition& c, const std::u16string& name)
{
    CompositionFont overflow;
    CompositionFont& font = c.font_count < COMPOSITION_CAPACITY ? c.fonts[c.font_count] : overflow;
    // Size, offsets and colours stay from a slot whose block was dropped.
    font.name = name;
    font.shadow = 0;
    font.outline = 0;
    font.gradient = 0;
    font.face = nullptr;
    font.bold = 0;
    std::u16string line, file;
    bool has_file = false;
    do {
        if (!utf16_read_line(reader, line)) return;
    } while (!utf16_contains(line, "{"));
    if (!utf16_contains(line, "}")) {
        while (utf16_read_line(reader, line)) {
            test_font_line(line, font, file, has_file);
            if (utf16_contains(line, "}")) break;
        }
    }
    if (!has_file || font.size == 0 || &font == &overflow) return;
    font.file_name = utf16_to_latin1(file);
    if (composition_open_font(font) == 0) c.font_count++;
}

// Replaces the extension (what follows the last '.' of the file name) by ext.
std::string with_extension(const std::string& path, const char* ext)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "." + ext;
    return path.substr(0, dot + 1) + ext;
}

// Reads the bitmap's picture as RGBA; false when neither form gives pixels.
bool load_picture(CompositionBitmap& bitmap)
{
    std::string path = std::string(g_composer.base_folder) + "/" + bitmap.file_name;
    if (path.size() > COMPOSITION_PATH_MAX) return false;
    Image image;
    const std::string jp2 = with_extension(path, "jp2");
    const std::string png = with_extension(path, "png");
    const bool from_jp2 = win_path_exists(jp2.c_str());
    if (from_jp2)
        jp2_read(jp2.c_str(), image, AlphaMode::Opaque);
    else if (win_path_exists(png.c_str()))
        png_read(png.c_str(), image, AlphaMode::Opaque);
    const bool has_pixels = image.pixels && image.width > 0 && image.height > 0 && image_expand_grey(image) == 0;
    picture_report(from_jp2 ? jp2 : png, has_pixels, "the composition is drawn without it");
    if (!has_pixels) {
        image_free(image);
        return false;
    }
    bitmap.width = image.width;
    bitmap.height = image.height;
    bitmap.pixels = image.pixels;
    return true;
}

void read_bitmap(Utf16Reader& reader, Composition& c, const std::u16string& name)
{
    CompositionBitmap overflow;
    CompositionBitmap& bitmap = c.bitmap_count < COMPOSITION_CAPACITY ? c.bitmaps[c.bitmap_count] : overflow;
    bitmap.name = name;
    bitmap.shadow = 0;
    bitmap.outline = 0;
    bitmap.pixels = nullptr;
    enum { NONE, FILE, CLOUDS } source = NONE;
    std::u16string line, file;
    int cloud[5] = {};
    do {
        if (!utf16_read_line(reader, line)) return;
    } while (!utf16_contains(line, "{"));
    if (!utf16_read_line(reader, line) || utf16_contains(line, "}")) return;
    do {
        std::string args = after_equals(line);
        if (utf16_contains(line, "FICHIER") && quoted_name(line, file)) source = FILE;
        if (utf16_contains(line, "CLOUDS")) {
            source = CLOUDS;
            std::sscanf(args.c_str(), "(%d,%d,%d,%d,%d)", &cloud[0], &cloud[1], &cloud[2], &cloud[3], &cloud[4]);
        }
        if (utf16_contains(line, "OMBRAGE")) {
            bitmap.shadow = 1;
            std::sscanf(args.c_str(), "(%d,%d)", &bitmap.shadow_dx, &bitmap.shadow_dy);
        }
        if (utf16_contains(line, "OUTLINE")) std::sscanf(args.c_str(), "%d", &bitmap.outline);
    } while (utf16_read_line(reader, line) && !utf16_contains(line, "}"));
    if (source == NONE || &bitmap == &overflow) return;
    if (source == FILE) {
        bitmap.file_name = utf16_to_latin1(file);
        if (!load_picture(bitmap)) return;
    } else {
        bitmap.pixels = clouds_generate(cloud[3], cloud[4], cloud[0], cloud[1], cloud[2]);
        if (!bitmap.pixels) return;
        bitmap.width = cloud[3];
        bitmap.height = cloud[4];
    }
    c.bitmap_count++;
}

size_t count_quotes(const std::u16string& token)
{
    size_t n = 0;
    for (char16_t ch : token) n += ch == u'"';
    return n;
}

std::u16string read_text(Utf16Reader& reader)
{
    std::u16string token, text;
    if (!utf16_read_token(reader, token)) return text;
    text = token.substr(1) + u' ';
    if (count_quotes(token) == 1) {
        while (utf16_read_token(reader, token)) {
            if (text.size() < TEXT_GATHER_MAX) text += token + u' ';
            if (count_quotes(token) == 1) break;
        }
    }
    size_t quote = text.find(u'"');
    if (quote != std::u16string::npos) text.resize(quote);
    std::u16string title;
    for (const char* p = g_window_title; *p && p < g_window_title + sizeof g_window_title; ++p)
        title.push_back(char16_t(uint8_t(*p)));
    for (size_t at = text.find(u"$x$"); at != std::u16string::npos; at = text.find(u"$x$", at + title.size())) {
        text.replace(at, 3, title);
        if (text.size() > TEXT_GATHER_MAX) break;
    }
    if (text.size() > COMPOSITION_TEXT_MAX) text.resize(COMPOSITION_TEXT_MAX);
    return text;
}

// The arguments of the next token in 8-bit scan form.
std::string next_args(Utf16Reader& reader)
{
    std::u16string token;
    utf16_read_token(reader, token);
    return utf16_to_scan_text(token);
}

CompositionLayer& new_layer(Composition& c, CompositionLayer& overflow, int kind, const std::u16string& name)
{
    CompositionLayer& layer = c.layer_count < COMPOSITION_CAPACITY ? c.layers[c.layer_count++] : overflow;
    layer.kind = kind;
    layer.name = name;
    return layer;
}

void read_layers(Utf16Reader& reader, Composition& c)
{
    std::u16string token;
    do {
        if (!utf16_read_token(reader, token)) return;
    } while (!utf16_contains(token, "{"));
    CompositionLayer overflow;
    while (utf16_read_token(reader, token) && !utf16_contains(token, "}")) {
        size_t eq = token.find(u'=');
        std::u16string name = eq == std::u16string::npos ? std::u16string() : token.substr(eq + 1);
        std::string args = after_equals(token);
        auto placed = [&](int kind) -> CompositionLayer& {
            CompositionLayer& layer = new_layer(c, overflow, kind, name);
            std::sscanf(next_args(reader).c_str(), "(%d,%d)", &layer.x, &layer.y);
            return layer;
        };
        if (utf16_contains(token, "MOSAIC")) placed(LAYER_MOSAIC);
        if (utf16_contains(token, "ETIRER")) placed(LAYER_STRETCH);
        if (utf16_contains(token, "TEXTE")) {
            CompositionLayer& layer = placed(utf16_contains(token, "CTEXTE") ? LAYER_CENTRED_TEXT : LAYER_TEXT);
            layer.text = read_text(reader);
        }
        if (utf16_contains(token, "FBITMAP")) {
            placed(LAYER_FEATHERED_BITMAP);
        } else if (utf16_contains(token, "BITMAP")) {
            placed(LAYER_BITMAP);
        } else if (utf16_contains(token, "ONDEOMBREE")) {
            CompositionLayer& layer = new_layer(c, overflow, LAYER_SHADED_WAVE, name);
            std::sscanf(args.c_str(), "(%d,%d)", &layer.wave_amplitude, &layer.wave_count);
            std::sscanf(next_args(reader).c_str(), "(%d,%d)", &layer.x, &layer.y);
        } else if (utf16_contains(token, "ONDE")) {
            CompositionLayer& layer = new_layer(c, overflow, LAYER_WAVE, name);
            std::sscanf(args.c_str(), "(%d,%d)", &layer.wave_amplitude, &layer.wave_count);
        } else if (utf16_contains(token, "EMBOSS")) {
            CompositionLayer& layer = new_layer(c, overflow, LAYER_EMBOSS, name);
            std::sscanf(args.c_str(), "(%d,%d,%d)", &layer.x, &layer.y, &layer.wave_count);
            std::sscanf(next_args(reader).c_str(), "(%d,%d,%d)", &layer.colour[0], &layer.colour[1], &layer.colour[2]);
        }
        if (utf16_contains(token, "CARREDEGRADE")) {
            CompositionLayer& layer = new_layer(c, overflow, LAYER_GRADIENT_BOX, name);
            std::sscanf(args.c_str(), "COULEUR(%d,%d,%d)", &layer.colour[0], &layer.colour[1], &layer.colour[2]);
            std::sscanf(next_args(reader).c_str(), "(%d,%d)", &layer.x, &layer.y);
            std::sscanf(next_args(reader).c_str(), "(%d,%d)", &layer.width, &layer.height);
        }
    }
}

// Blocks of a FONTES or BITMAPS section, up to its closing brace.
template <typename ReadBlock>
void read_blocks(Utf16Reader& reader, Composition& c, ReadBlock read_block)
{
    std::u16string token;
    do {
        if (!utf16_read_token(reader, token)) return;
    } while (!utf16_contains(token, "{"));
    while (utf16_read_token(reader, token) && !utf16_contains(token, "}")) read_block(reader, c, token);
}

}  // namespace

void composition_set_design(int width, int height, const char* base_folder)
{
    if (width < 1 || height < 1 || width > COMPOSITION_MAX_SIDE || height > COMPOSITION_MAX_SIDE) return;
    g_composer.design_width = width;
    g_composer.design_height = height;
    g_composer.base_folder = base_folder ? base_folder : ".";
    g_composer.output_width = width;
    g_composer.output_height = height;
    g_composer.scale_x = g_composer.scale_y = 1.0f;
    g_composer.shadow_scale_x = g_composer.shadow_scale_y = 1.0f;
}

void composition_set_output(int width, int height)
{
    if (width < 1 || height < 1 || width > COMPOSITION_MAX_SIDE || height > COMPOSITION_MAX_SIDE) return;
    g_composer.output_width = width;
    g_composer.output_height = height;
    g_composer.scale_x = float(width) / float(g_composer.design_width);
    g_composer.scale_y = float(height) / float(g_composer.design_height);
    g_composer.shadow_scale_x = float(width) * 0.0015625f;
    g_composer.shadow_scale_y = float(height) * 0.0020833334f;
}

Composition* composition_read_memory(const uint8_t* bytes, size_t size, const char* path)
{
    composition_freetype();
    if (size < 2 || !(bytes[0] == 0xFE || bytes[0] == 0xFF || bytes[1] == 0xFE || bytes[1] == 0xFF)) {
        std::fprintf(stderr, "%s : Not a Unicode UTF16 File\n", path);
        return nullptr;
    }
    auto* c = new (std::nothrow) Composition;
    if (!c) return nullptr;
    Utf16Reader reader;
    reader.cap = COMPOSITION_TEXT_MAX;
    utf16_reader_open(reader, bytes, size);
    std::u16string token;
    while (utf16_read_token(reader, token)) {
        std::printf("%s\n", utf16_to_latin1(token).c_str());
        if (token == u"FONTES") {
            read_blocks(reader, *c, read_font);
        } else if (token == u"BITMAPS") {
            read_blocks(reader, *c, read_bitmap);
        } else if (token == u"COMPOSITION") {
            read_layers(reader, *c);
            break;
        } else if (token == u"END") {
            break;
        }
    }
    return c;
}

Composition* composition_read(const char* path)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    if (!win_read_file(path, bytes, COMPOSITION_FILE_MAX, &fault)) {
        load_report(path, fault + ": that composition is not drawn");
        return nullptr;
    }
    return composition_read_memory(bytes.data(), bytes.size(), path);
}

void composition_free(Composition* composition)
{
    if (!composition) return;
    for (int i = 0; i < composition->bitmap_count; ++i) std::free(composition->bitmaps[i].pixels);
    for (int i = 0; i < composition->font_count; ++i) {
        if (composition->fonts[i].face) FT_Done_Face(composition->fonts[i].face);
    }
    delete composition;
}

int composition_find_font(const std::u16string& name, const Composition& composition)
{
    for (int i = 0; i < composition.font_count; ++i)
        if (composition.fonts[i].name == name) return i;
    return -1;
}

int composition_find_bitmap(const std::u16string& name, const Composition& composition)
{
    for (int i = 0; i < composition.bitmap_count; ++i)
        if (composition.bitmaps[i].name == name) return i;
    return -1;
}
