#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/helpers.h"
#include "engine/renderer.h"
#include "engine/renderer_log.h"
#include "engine/texture_manager.h"
#include "media/png_read.h"
#include "media/scene.h"

namespace {

constexpr int DEFAULT_SIDE = 32;
constexpr unsigned TEXTURE_OPTIONS = 7;
constexpr int MIPMAPS_ON = 15;  // texture option "Tmm" on
constexpr int CLAMP_OFF = 9;    // texture option "Tc" off

int add_plain_texture(Renderer& r, uint8_t value, uint8_t alpha)
{
    std::vector<uint8_t> pixels(DEFAULT_SIDE * DEFAULT_SIDE * 4, value);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = alpha;
    return r.add_texture(DEFAULT_SIDE, pixels.data(), DEFAULT_SIDE, 0);
}

// The texture is square, as wide as the picture: a picture less tall than
// wide is padded with transparent rows rather than read past its end.
int add_picture_texture(Renderer& r, Image& picture)
{
    if (image_expand_grey(picture) != 0 || !picture.pixels || picture.width <= 0) return -1;
    const size_t side = size_t(picture.width);
    const int flags = picture.has_alpha ? TEXTURE_ALPHA : 0;
    if (size_t(picture.height) >= side) return r.add_texture(picture.width, picture.pixels, picture.width, flags);
    std::vector<uint8_t> square(side * side * 4, 0);
    memcpy(square.data(), picture.pixels, side * size_t(picture.height) * 4);
    return r.add_texture(picture.width, square.data(), picture.width, flags);
}

const char* last_component(const std::string& path)
{
    const char* name = path.c_str();
    for (const char* c = name; *c; c++)
        if (*c == '\\' || *c == '/') name = c + 1;
    return name;
}

void set_colours(TextureMaterial* m, const SceneMaterial& source)
{
    TextureMaterial::set_ambient(m, source.ambient[0], source.ambient[1], source.ambient[2], 1.0f);
    TextureMaterial::set_diffuse(m, source.diffuse[0], source.diffuse[1], source.diffuse[2], 1.0f);
    TextureMaterial::set_specular(m, source.specular[0], source.specular[1], source.specular[2], 1.0f);
}

}  // namespace

void Scene::upload_group_textures(int group, const char* base_folder)
{
    char group_name[32];
    snprintf(group_name, sizeof group_name, "QEV3D_GROUP_%d", group);
    upload_textures(group_name, base_folder);
}

void Scene::upload_textures(const char* group_name, const char* base_folder)
{
    Renderer& r = renderer ? *renderer : g_renderer;
    name.assign(group_name ? group_name : "", 0, 127);
    r.set_texture_owner(name.c_str());
    const std::string base = base_folder ? base_folder : "";

    if (options[0]) {
        r.set_state(TEXTURE_OPTIONS, MIPMAPS_ON);
        default_texture = add_plain_texture(r, 255, 255);
        for (SceneTexture* t = textures.first; t; t = t->next) {
            const std::string path = base + last_component(t->file_name);
            if (g_renderer_log_enabled) renderer_log(path.c_str());
            int id = -1;
            t->has_alpha = 0;
            if (file_exists(path.c_str())) {
                r.set_state(TEXTURE_OPTIONS, CLAMP_OFF);
                Image picture;
                png_read(path.c_str(), picture, AlphaMode::Opaque);
                id = add_picture_texture(r, picture);
                if (id >= 0) t->has_alpha = picture.has_alpha ? 1 : 0;
                free(picture.pixels);
            }
            // A missing or unreadable picture gets a transparent texture.
            t->texture_id = id >= 0 ? id : add_plain_texture(r, 0, 0);
        }
    } else {
        default_texture = 0;
    }

    if (options[2]) {
        for (SceneMaterial* m = materials.first; m; m = m->next) {
            if (m->texture == -1 && m->texture2 == -1) {
                const int id = add_plain_texture(r, 255, 255);
                set_colours(r.texture_material(id), *m);
                m->texture = id;
            } else if (m->texture >= 0 && textures.count > 0) {
                set_colours(r.texture_material(texture_at(m->texture)->texture_id), *m);
            }
        }
    }

    if (options[1] && materials.count > 0) {
        for (SceneNode* n = nodes.first; n; n = n->next) {
            Object3D* mesh = n->mesh;
            if (!mesh) continue;
            for (int32_t v = 0; v < mesh->vertex_count; v++) mesh->vertices[v].tag = -1;
            for (int32_t f = 0; f < mesh->face_count; f++) {
                ObjectFace& face = mesh->faces[f];
                const SceneMaterial* m = material_at(face.texture);
                const int t = m->texture;
                if (t >= 0 && textures.count > 0) {
                    const SceneTexture* texture = texture_at(t);
                    face.group = texture->has_alpha ? 1 : 0;
                    // Indices past the end name the last texture.
                    const int16_t tag = int16_t(t < textures.count ? t : textures.count - 1);
                    for (int32_t corner : face.vertex) mesh->vertices[corner].tag = tag;
                    if (options[0]) face.texture = int16_t(texture->texture_id);
                } else if (t < 0) {
                    face.group = 0;
                    for (int32_t corner : face.vertex) mesh->vertices[corner].tag = -1;
                    if (options[0]) face.texture = int16_t(default_texture);
                }
                if (m->texture2 >= 0) {
                    if (options[0] && textures.count > 0) face.texture2 = int16_t(texture_at(m->texture2)->texture_id);
                    n->second_textures = 1;
                }
            }
            for (int32_t v = 0; v < mesh->vertex_count; v++) {
                ObjectVertex& vertex = mesh->vertices[v];
                if (vertex.tag < 0 || textures.count == 0) continue;
                const float* M = texture_at(vertex.tag)->uv_matrix.m;
                const float u = vertex.uv0.u, w = vertex.uv0.v;
                vertex.uv0.set(u * M[0] + w * M[4], 1.0f - (u * M[1] + w * M[5]));
            }
        }
    }
    r.set_texture_owner(nullptr);
}
