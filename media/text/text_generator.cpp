/*
 * Keeps a FreeType font and a cache of glyph meshes, and joins the glyphs of a string into one
 * centred mesh with the containers that draw it and its shadow. init has to come before load_font,
 * which needs the library, and a renderer must be set before build_string for containers to be
 * made. Cached glyphs survive load_font and configure, so a new font or shape setting reaches only
 * glyphs built later; init and clear empty the cache, but they also reset the layers, which must
 * then be configured again.
 */
#include "media/text/text_generator.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/container.h"
#include "engine/core/file_report.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"
#include "media/text/font_face_file.h"

// Textured part: world-space normal as a reflection-map coordinate, colour
// scaled by alpha with an opaque alpha channel.
const char* const TEXT3D_SCRIPT =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
    "[DEFINES]\n"
    "MATRIX WORLD;\nMATRIX VIEWPROJ;\nCONST zero;\nCONST one=1.0,1.0,1.0,1.0;\nCONST half=0.5;\n"
    "VECTOR alpha;\nVECTOR color;\nTEXTURE tex;\n"
    "[TECHNIQUE] All cards\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "tPos=iPos*4WORLD;\ntNorm.xyz=iNorm.xyz;\ntNorm.w=zero.x;\ntNorm=tNorm*3WORLD;\noPos=tPos*4VIEWPROJ;\n"
    "[DIFFUSE]\nc=color;\noDiffuse=alpha*c;\noDiffuse.w=one.x;\n"
    "[MAPPING0]\noTexture0.x=half.x+half.x*tNorm.x;\noTexture0.y=half.x+half.x*tNorm.y;\n"
    "[RENDER_STATE]\n"
    "ShadeMode\tSmooth\nTexture[0]\ttex\nColorOp[0]\tModulate\nColorArg1[0]\tTexture\nColorArg2[0]\tDiffuse\n"
    "AlphaOp[0]\tSelectArg2\nAlphaArg2[0]\tDiffuse\nColorOp[1]\tDisable\nAlphaOp[1]\tDisable\nCull\tCcw\n"
    "ZBuffer\tTrue\nZBufferWrite\tTrue\nTextureCoordinate[0]\tTexCoo0\n"
    "[END]\n";

// Shadow volume: vertices facing away from the light are pushed away from
// it, blended additively without depth writes or culling.
const char* const TEXT3D_SHADOW_SCRIPT =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
    "[DEFINES]\n"
    "MATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR longueur;\nVECTOR light;\nVECTOR decal;\n"
    "CONST zero=;\nCONST one=1.0,1.0,1.0,1.0;\nCONST half=0.5,0.5,0.5,0.5;\nTEXTURE tex;\n"
    "[TECHNIQUE] All cards\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "tPos=iPos*4WORLD;\ntNorm=iNorm*3WORLD;\nu=tPos-light;\ns=sge((u|tNorm),zero);\n"
    "u1=tPos+longueur*s*u*rsq(u|u);\noPos=u1*4VIEWPROJ;\n"
    "[DIFFUSE]\noDiffuse=half-s;\n"
    "[MAPPING0]\noTexture0.x=iTexture0.x+decal.x;\noTexture0.y=iTexture0.y;\n"
    "[RENDER_STATE]\n"
    "ShadeMode\tSmooth\nBlend\tTrue\nSrcBlend\tSrcAlpha\nDstBlend\tOne\nTexture[0]\ttex\n"
    "ColorOp[0]\tModulate\nColorArg1[0]\tTexture\nColorArg2[0]\tDiffuse\nAlphaOp[0]\tSelectArg2\n"
    "AlphaArg2[0]\tDiffuse\nColorOp[1]\tDisable\nAlphaOp[1]\tDisable\nCull\tNone\nZBuffer\tTrue\n"
    "ZBufferWrite\tFalse\nTextureCoordinate[0]\tTexCoo0\n"
    "[END]\n";

TextGenerator g_message_generators[2];

namespace {

// Nulls the caller's pointer, so a cache slot emptied here is built again on its next use and a
// second call does nothing.
void delete_mesh(Object3D*& mesh)
{
    if (!mesh) return;
    mesh->destroy();
    delete mesh;
    mesh = nullptr;
}

void delete_container(VertexBufferContainer*& container)
{
    if (!container) return;
    container->release();
    delete container;
    container = nullptr;
}

}  // namespace

TextGenerator::TextGenerator()
{
    reset_layers();
}

TextGenerator::~TextGenerator()
{
    clear();
    // The face goes before the library that owns it, and face_bytes, being a member, outlives
    // both.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
}

void TextGenerator::reset_layers()
{
    for (TextLayer& layer : layers) {
        layer.colour.set(1, 1, 1, 1);
        layer.mode = 0;
        layer.texture = -1;
    }
}

void TextGenerator::init()
{
    // A library already started is kept, along with the face opened from it. After a failed start
    // the pointer stays null and load_font returns -1.
    if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
    for (Object3D*& mesh : glyph_meshes) delete_mesh(mesh);
    reset_layers();
}

int TextGenerator::load_font(const char* path)
{
    // The old face reads from face_bytes, which the new file is about to overwrite, so it is
    // closed first. A failed load therefore leaves no font rather than the previous one.
    if (face) {
        FT_Done_Face(face);
        face = nullptr;
    }
    if (!library || !path) return -1;
    std::string fault;
    // The size is in 1/64 points, so 8192 is 128 points, which are 128 pixels at FreeType's
    // default 72 dpi.
    face = font_face_open(library, path, 8192, 0, face_bytes, &fault);
    if (face) return 0;
    load_report(path, fault + ": the 3D texts made with it are left out");
    return -1;
}

// For ids 0 to 4, `a` picks the field of that layer and `b` is its value; for the others `a` is
// the value and `b` is ignored. Unknown ids and fields change nothing.
void TextGenerator::configure(int id, uint32_t a, uint32_t b)
{
    if (id >= 0 && id <= 4) {
        TextLayer& layer = layers[id];
        if (a == 0) {
            layer.mode = int32_t(b);
        } else if (a == 1) {
            // The lowest byte is the first component: 0x0080FF gives 1.0, about 0.5 and 0. The
            // fourth is always 1.
            layer.colour.set(float(b & 0xFF) / 255.0f, float((b >> 8) & 0xFF) / 255.0f,
                             float((b >> 16) & 0xFF) / 255.0f, 1.0f);
        } else if (a == 2) {
            layer.texture = int32_t(b);
        }
        return;
    }
    switch (id) {
    case 5: lit = a == 1; break;
    // Lengths and repeats arrive as whole thousandths, so 100 means 0.1.
    case 6: half_depth = float(a) * 0.001f; break;
    case 7: bevel_width = float(a) * 0.001f; break;
    case 8: side_repeat = float(a) * 0.001f; break;
    case 9: bevelled = a == 1; break;
    case 10: bevel_height = float(a) * 0.001f; break;
    default: break;
    }
}

// The mask turns a negative char into its byte, -23 into 233, and keeps the index inside the
// cache. The bevel setting counts at the moment of building only.
Object3D* TextGenerator::glyph_mesh(int ch)
{
    ch &= 0xFF;
    if (!glyph_meshes[ch]) build_glyph(ch, 2.0f, bevelled == 1 ? GLYPH_FLAG_BEVELLED : 0);
    return glyph_meshes[ch];
}

// Leaves the glyph cache alone, so the next string can reuse its meshes.
void TextGenerator::drop_string()
{
    delete_mesh(string_mesh);
    delete_container(plain_container);
    delete_container(textured_container);
    delete_container(shadow_container);
}

// Goes over the text twice: first to build missing glyphs and add up width and room, then to place
// each glyph and append it.
void TextGenerator::build_string(const char* text)
{
    if (!text) text = "";
    // Room for exactly this string, within the string capacities.
    float total = 0.0f;
    long vertex_room = 0, face_room = 0;
    for (const char* p = text; *p; ++p) {
        const Object3D* mesh = glyph_mesh(uint8_t(*p));
        total += advances[uint8_t(*p)];
        // A space adds its advance but no geometry.
        if (*p != ' ' && mesh) {
            vertex_room += mesh->vertex_count;
            face_room += mesh->face_count;
        }
    }
    MeshBuilder builder(int32_t(std::min<long>(vertex_room, STRING_MAX_VERTICES)),
                        int32_t(std::min<long>(face_room, STRING_MAX_FACES)));
    float pen = 0.0f;
    for (const char* p = text; *p; ++p) {
        const uint8_t ch = uint8_t(*p);
        Object3D* mesh = glyph_mesh(ch);
        if (ch != ' ' && mesh) {
            Mat4 world;
            // Centres the string on x = 0: advances of 0.5 and 0.7 total 1.2 and put the two
            // glyphs at -0.6 and -0.1.
            world.translate(pen - total / 2, 0, 0);
            Mat4 normal_matrix;
            mesh->transform(world, normal_matrix);
            builder.append(*mesh);
        }
        pen += advances[ch];
    }
    Object3D* mesh = builder.to_object();
    builder.free();
    // The previous string goes even when the new one yields no mesh, so old text does not stay
    // behind.
    drop_string();
    if (!mesh) return;
    mesh->recentre();
    string_mesh = mesh;
    // Without a renderer the string still has its mesh, but no containers.
    if (!renderer) return;

    const int plain_flags = CONTAINER_VERTEX_UV | CONTAINER_FACE_UV | CONTAINER_POSITION |
                            (lit == 1 ? CONTAINER_NORMALS : CONTAINER_COLOR3);
    // One face with a material other than 0 is enough to split the string, since the textured part
    // needs its own shader script. Material 0 goes to the plain container and material 1 to the
    // textured one; the extracted meshes are temporary and deleted once their containers are
    // built.
    bool textured = std::any_of(mesh->faces, mesh->faces + mesh->face_count,
                                [](const ObjectFace& f) { return f.material != 0; });
    if (textured) {
        Object3D* plain = mesh->extract_material(0);
        if (plain) {
            plain_container = renderer->build_container(*plain, plain_flags);
            delete_mesh(plain);
        }
        Object3D* part = mesh->extract_material(1);
        if (part) {
            textured_container = renderer->build_container(
                *part, CONTAINER_VERTEX_UV | CONTAINER_NORMALS | CONTAINER_FACE_UV | CONTAINER_POSITION);
            if (textured_container) textured_container->attach_shader_script(TEXT3D_SCRIPT);
            delete_mesh(part);
        }
    } else {
        plain_container = renderer->build_container(*mesh, plain_flags);
    }
    // Made from the whole mesh, both materials together, so the split above does not affect the
    // shadow. drop_string releases it.
    shadow_container = new VertexBufferContainer();
    shadow_container->set_renderer(renderer);
    shadow_container->build_crease_quads(*mesh);
    shadow_container->attach_shader_script(TEXT3D_SHADOW_SCRIPT);
}

// The font and library stay open, so strings can be built again without another load_font.
void TextGenerator::clear()
{
    for (Object3D*& mesh : glyph_meshes) delete_mesh(mesh);
    reset_layers();
    drop_string();
}
