#include "tools/media_probe/probe.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/jp2_read.h"
#include "media/mesh3d_read.h"
#include "media/packed_block.h"
#include "media/png_read.h"
#include "media/scene.h"
#include "platform/win32/win_files.h"

namespace {

void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
    out += '\n';
}

std::string lower_extension(const char* path)
{
    std::string ext;
    const char* dot = strrchr(path, '.');
    if (dot)
        for (const char* c = dot + 1; *c; c++) ext += char(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
    return ext;
}

int describe_picture(const Image& image, std::string& out)
{
    if (!image.pixels) {
        if (image.width > 0) line(out, "picture %dx%d without pixels", image.width, image.height);
        else line(out, "no picture");
        return image.width > 0 ? 0 : -1;
    }
    line(out, "picture %dx%d has_alpha=%d is_grey=%d", image.width, image.height, image.has_alpha, image.is_grey);
    return 0;
}

int describe_scene(Scene& scene, std::string& out)
{
    line(out, "scene nodes=%d materials=%d textures=%d info=%d,%d,%d", scene.nodes.count, scene.materials.count,
         scene.textures.count, scene.info[0], scene.info[1], scene.info[2]);
    for (SceneNode* n = scene.nodes.first; n; n = n->next) {
        const Object3D* m = n->mesh;
        line(out, "node id=%d name=\"%s\" flags=0x%x vertices=%d faces=%d frames=%d keys=%d", n->id, n->name.c_str(),
             unsigned(n->flags), m ? m->vertex_count : 0, m ? m->face_count : 0, m ? m->frame_count : 0, n->keys.count);
    }
    for (int i = 0; i < scene.textures.count; i++)
        line(out, "texture %d \"%s\"", i, scene.texture_at(i)->file_name.c_str());
    return scene.nodes.count > 0 ? 0 : -1;
}

}  // namespace

int probe_describe(const char* path, std::string& out)
{
    FILE* f = win_fopen(path, "rb");
    if (!f) {
        line(out, "cannot open %s", path);
        return -1;
    }
    uint8_t magic[12] = {};
    const size_t got = fread(magic, 1, sizeof magic, f);
    fclose(f);
    const std::string ext = lower_extension(path);

    if (ext == "png") {
        Image image;
        png_read(path, image, AlphaMode::Opaque);
        const int r = describe_picture(image, out);
        free(image.pixels);
        return r;
    }
    if (ext == "jp2" || ext == "j2k") {
        Image image;
        jp2_read(path, image, AlphaMode::Opaque);
        const int r = describe_picture(image, out);
        free(image.pixels);
        return r;
    }
    if (packed_text_is_packed(magic, got)) {
        size_t n = 0;
        char* text = packed_text_load(path, &n);
        if (!text) {
            line(out, "packed text, damaged");
            return -1;
        }
        line(out, "packed text of %zu bytes", n);
        free(text);
        return 0;
    }
    if (ext == "3d") {
        Object3D* mesh = mesh3d_read(path);
        if (!mesh) {
            line(out, "no mesh");
            return -1;
        }
        line(out, "mesh vertices=%d faces=%d", mesh->vertex_count, mesh->face_count);
        delete mesh;
        return 0;
    }
    Scene scene;
    scene.load(path);
    return describe_scene(scene, out);
}
