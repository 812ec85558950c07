/*
 * Turns the game's name and subtitle into one 3D mesh, splits it into two vertex buffers by
 * material, and draws them with a swaying world matrix. title3d_build creates the textures, asks
 * title3d_mesh_build for the merged mesh and fills the two container slots. title3d_draw renders
 * whichever slots are filled and then advances the shared phase, so it depends on a build having
 * run first. An empty slot is skipped, which makes a title without text or with one material
 * missing harmless.
 */
#include "app/title3d.h"
#include "app/game_main.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/presentation_camera.h"
#include "app/presentation_scripts.h"
#include "app/presentation_textures.h"
#include "engine/core/frame_timer.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/front_end_values.h"
#include "media/text/text_generator.h"

VertexBufferContainer* g_title_containers[2] = {};
float g_title_phase = 0.0f;

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr int LETTER_FACE_FLAGS = 0x87;  // position, colour, face and vertex uv
constexpr int ENV_FLAGS = 0x8D;          // position, normal, one texture coordinate
constexpr const char* TITLE_FONT = "data/gfx/fontes/qev.fnt";

void configure_layers(TextGenerator& generator, int face_texture)
{
    // Layers 1 to 4 get the same chrome on both calls, so going from the name to the subtitle
    // changes only layer 0, the letter faces.
    for (int layer = 1; layer <= 4; ++layer)
        generator.configure(layer, 2, TITLE_CHROME_TEXTURE);
    generator.configure(0, 0, face_texture);
}

// Builds the text and takes its mesh from the generator.
Object3D* take_string_mesh(TextGenerator& generator, const char* text)
{
    generator.build_string(text);
    Object3D* mesh = generator.string_mesh;
    // Clearing the generator's pointer hands the mesh to the caller, who must delete it; the
    // generator's next clear() no longer reaches it.
    generator.string_mesh = nullptr;
    return mesh;
}

void delete_object(Object3D* object)
{
    if (!object)
        return;
    object->destroy();
    delete object;
}

// The name's letter faces use the upper half of the title map.
void halve_letter_face_v(Object3D& mesh)
{
    // Vertices are marked first and scaled afterwards because faces share them: halving v while
    // walking the faces would turn 0.8 into 0.4, then 0.2. The max keeps a negative count from
    // becoming a huge size.
    std::vector<bool> on_letter_face(static_cast<size_t>(std::max(mesh.vertex_count, 0)), false);
    for (int f = 0; f < mesh.face_count; ++f)
        if (mesh.faces[f].material == 0)
            for (int corner : mesh.faces[f].vertex)
                if (corner >= 0 && corner < mesh.vertex_count)
                    on_letter_face[static_cast<size_t>(corner)] = true;
    for (int v = 0; v < mesh.vertex_count; ++v)
        if (on_letter_face[static_cast<size_t>(v)])
            mesh.vertices[v].uv0.v *= 0.5f;
}

VertexBufferContainer* build_part(Renderer& r, Object3D& merged, int material, int flags)
{
    // The extracted part is a mesh of its own, needed only until the container is built. A
    // material without a part gives null, which leaves its slot empty.
    Object3D* part = merged.extract_material(material);
    if (!part)
        return nullptr;
    VertexBufferContainer* container = r.build_container(*part, flags);
    delete_object(part);
    return container;
}

void free_container(Renderer& r, VertexBufferContainer*& container)
{
    if (!container)
        return;
    // The last container drawn may still be the renderer's current one, and would dangle there
    // after the delete.
    if (r.current_container == container)
        r.current_container = nullptr;
    container->release();
    delete container;
    // The slot is passed by reference, so nulling it here makes a second free do nothing.
    container = nullptr;
}

} // namespace

Object3D* title3d_mesh_build()
{
    TextGenerator generator;
    generator.init();
    generator.set_renderer(&g_renderer);
    configure_layers(generator, TITLE_NAME_TEXTURE);
    generator.set_param(9, 1);
    generator.set_param(7, 80);
    generator.set_param(6, 100);
    generator.set_param(10, 800);
    generator.load_font(TITLE_FONT);

    Object3D* name = take_string_mesh(generator, g_game_name);
    if (name) {
        name->link_faces();
        halve_letter_face_v(*name);
        name->transform(Mat4(), Mat4());
    }
    // The font and numeric parameters are set once and serve both strings; only the layers are
    // configured again.
    generator.clear();
    configure_layers(generator, TITLE_SUBTITLE_TEXTURE);
    Object3D* subtitle = take_string_mesh(generator, g_sub_title);
    if (subtitle) {
        // The subtitle is placed relative to the name before merging, at half size, so one world
        // matrix later moves both.
        Mat4 place;
        place.scale(0.5f, 0.5f, 0.5f);
        place.translate(2.3f, 0.0f, 0.8f);
        subtitle->transform(place, Mat4());
    }

    // Room for exactly the two strings.
    int vertices = 0;
    int faces = 0;
    for (const Object3D* part : {name, subtitle})
        if (part) {
            vertices += part->vertex_count;
            faces += part->face_count;
        }
    MeshBuilder builder(vertices, faces);
    for (const Object3D* part : {name, subtitle})
        if (part)
            builder.append(*part);
    // With neither string built the result is null, and title3d_build then stops with both slots
    // empty.
    Object3D* merged = vertices > 0 ? builder.to_object() : nullptr;
    builder.free();
    delete_object(name);
    delete_object(subtitle);
    generator.clear();
    return merged;
}

void title3d_build()
{
    Renderer& r = g_renderer;
    presentation_create_texture(r, TITLE_SUBTITLE_TEXTURE, "data/gfx/fontes/logo.png", 0, 0);
    presentation_create_texture(r, TITLE_NAME_TEXTURE, "data/gfx/logo/titlemap.png", 0, 0);
    presentation_create_texture(r, TITLE_CHROME_TEXTURE, "data/gfx/fontes/chrome.png", 0, 0);
    // Freeing first lets a rebuild replace the old containers, and leaves no stale title to draw
    // if the new mesh turns out null.
    title3d_free();
    Object3D* merged = title3d_mesh_build();
    if (!merged)
        return;
    g_title_containers[0] = build_part(r, *merged, 0, LETTER_FACE_FLAGS);
    g_title_containers[1] = build_part(r, *merged, 1, ENV_FLAGS);
    if (g_title_containers[1])
        g_title_containers[1]->attach_shader_script(TITLE_ENV_SCRIPT);
    delete_object(merged);
}

Mat4 title3d_world(float phase)
{
    Mat4 world;
    world.scale(-0.13f, 0.13f, 0.13f);
    world.rotate_degrees(-90.0f, 0.0f, 0.0f);
    world.rotate_degrees(0.0f, 180.0f, 0.0f);
    world.rotate_degrees(0.0f, 15.0f * std::sin(2.0f * phase), 5.0f * std::sin(phase));
    world.translate(0.52f, -0.25f, 2.5f);
    return world;
}

float title3d_next_phase(float phase, float frame_factor)
{
    // A frame factor of 1 adds 0.01, about 628 frames for a full sway. A long stall of factor 10
    // adds only 0.03, so the title doesn't leap, and one subtraction is enough to wrap: 6.31
    // becomes about 0.027.
    phase += std::min(frame_factor, 3.0f) * 0.01f;
    if (phase > TWO_PI)
        phase -= TWO_PI;
    return phase;
}

void title3d_draw()
{
    Renderer& r = g_renderer;
    presentation_set_view(r, Mat4());
    r.set_world(title3d_world(g_title_phase));
    r.set_state(StateCategory::Depth, DepthCode::On);
    // The projection the backdrop's 2D view leaves turns y over, as the view
    // does, and the mirroring scale turns x: the letter faces keep the
    // winding of the bevels, which their effect draws with this culling.
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    if (g_title_containers[0]) {
        r.current_container = g_title_containers[0];
        r.draw_current_container();
    }
    if (g_title_containers[1])
        text_env_container_draw(r, *g_title_containers[1]);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    // The phase moves on with each draw, so drawing twice in a frame would double the speed of the
    // sway.
    g_title_phase = title3d_next_phase(g_title_phase, timer_frame_factor());
}

void title3d_free()
{
    free_container(g_renderer, g_title_containers[0]);
    free_container(g_renderer, g_title_containers[1]);
}
