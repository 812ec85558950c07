// The generated texture-stage combiner of the fixed-function pipeline.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/d3d9/d3d9_program.h"

namespace {

// Joins pieces of shader text.
std::string cat(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (std::string_view piece : pieces)
        text.append(piece);
    return text;
}

// Gives the GLSL vec4 expression for one stage argument. CURRENT in stage 0 means the diffuse
// colour, as no earlier stage has produced a result. Selectors without a case read as white.
std::string argument(uint8_t arg, int stage)
{
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "oD0"; break;
    case D3DTA_CURRENT: value = stage == 0 ? "oD0" : "cur"; break;
    case D3DTA_TEXTURE: value = cat({"t", std::to_string(stage)}); break;
    case D3DTA_TFACTOR: value = "d3d_texture_factor"; break;
    case D3DTA_SPECULAR: value = "oD1"; break;
    case D3DTA_TEMP: value = "temp"; break;
    default: value = "vec4(1.0)"; break;
    }
    // The order is part of the meaning: the complement is taken first and its alpha is then
    // spread, so a texture in stage 1 with both flags becomes (vec4(1.0) - t1).aaaa.
    if (arg & D3DTA_COMPLEMENT)
        value = cat({"(vec4(1.0) - ", value, ")"});
    if (arg & D3DTA_ALPHAREPLICATE)
        value.append(".aaaa");
    return value;
}

// The operation on the channels c (".rgb" or ".a") of vec4 arguments.
std::string operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      const std::string& c, int stage)
{
    // Each argument is put in parentheses before the channel suffix so that the suffix applies to
    // the whole expression. MODULATE of t0 and oD0 on .rgb yields (t0).rgb * (oD0).rgb.
    std::string x = cat({"(", a1, ")", c}), y = cat({"(", a2, ")", c}), z = cat({"(", a0, ")", c});
    std::string t = cat({"t", std::to_string(stage)});
    std::string current = stage == 0 ? "oD0" : "cur";
    std::string alpha1 = cat({"(", a1, ").a"});
    switch (op) {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    case D3DTOP_MODULATE: return cat({x, " * ", y});
    case D3DTOP_MODULATE2X: return cat({x, " * ", y, " * 2.0"});
    case D3DTOP_MODULATE4X: return cat({x, " * ", y, " * 4.0"});
    case D3DTOP_ADD: return cat({x, " + ", y});
    case D3DTOP_ADDSIGNED: return cat({x, " + ", y, " - 0.5"});
    case D3DTOP_ADDSIGNED2X: return cat({"(", x, " + ", y, " - 0.5) * 2.0"});
    case D3DTOP_SUBTRACT: return cat({x, " - ", y});
    // The sum less the product nears 1 without passing it: 0.5 and 0.5 give 0.75.
    case D3DTOP_ADDSMOOTH: return cat({x, " + ", y, " - ", x, " * ", y});
    // mix returns its first operand at weight 0, so the second argument goes first and an alpha of
    // 1 selects the first argument. The other blends and LERP keep the same order.
    case D3DTOP_BLENDDIFFUSEALPHA: return cat({"mix(", y, ", ", x, ", oD0.a)"});
    case D3DTOP_BLENDTEXTUREALPHA: return cat({"mix(", y, ", ", x, ", ", t, ".a)"});
    case D3DTOP_BLENDFACTORALPHA: return cat({"mix(", y, ", ", x, ", d3d_texture_factor.a)"});
    case D3DTOP_BLENDCURRENTALPHA: return cat({"mix(", y, ", ", x, ", ", current, ".a)"});
    case D3DTOP_BLENDTEXTUREALPHAPM: return cat({x, " + ", y, " * (1.0 - ", t, ".a)"});
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return cat({x, " + ", alpha1, " * ", y});
    case D3DTOP_MODULATECOLOR_ADDALPHA: return cat({x, " * ", y, " + ", alpha1});
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return cat({"(1.0 - ", alpha1, ") * ", y, " + ", x});
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return cat({"(1.0 - ", x, ") * ", y, " + ", alpha1});
    // Subtracting 0.5 from both sides and scaling by 4 equals expanding each colour from 0..1 to
    // -1..1 before the dot product. Two inputs of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.
    case D3DTOP_DOTPRODUCT3: return cat({"vec4(4.0 * dot((", a1, ").rgb - 0.5, (", a2, ").rgb - 0.5))", c});
    case D3DTOP_MULTIPLYADD: return cat({z, " + ", x, " * ", y});
    case D3DTOP_LERP: return cat({"mix(", y, ", ", x, ", ", z, ")"});
    // Bump mapping and the rest pass the current colour through.
    default: return cat({"(", current, ")", c});
    }
}

}  // namespace

std::string d3d9_generate_pixel_body(const D3D9PixelKey& key)
{
    // The current colour starts as diffuse, so a key with no stages writes the diffuse colour. The
    // text uses oD0, oD1, the oT and s names and d3d_write_color without declaring them, so
    // whatever is placed before it must do so.
    std::string text = "uniform vec4 d3d_texture_factor;\n"
                       "void main() {\n"
                       "  vec4 cur = oD0;\n"
                       "  vec4 temp = vec4(0.0);\n";
    for (int i = 0; i < key.stage_count; ++i) {
        const D3D9StageKey& stage = key.stages[i];
        std::string n = std::to_string(i);
        // A texture the stage does not have reads as opaque black (a stage
        // whose first colour argument it is has ended the chain instead).
        std::string sample =
            stage.texture_bound ? cat({"texture(s", n, ", oT", n, ".xy)"}) : "vec4(0.0, 0.0, 0.0, 1.0)";
        text.append(cat({"  vec4 t", n, " = ", sample, ";\n"}));
        std::string c0 = argument(stage.color_args[0], i), c1 = argument(stage.color_args[1], i),
                    c2 = argument(stage.color_args[2], i);
        std::string a0 = argument(stage.alpha_args[0], i), a1 = argument(stage.alpha_args[1], i),
                    a2 = argument(stage.alpha_args[2], i);
        // The dot product goes to all four channels, so the empty suffix keeps the whole vec4 and
        // the stage's alpha operation is skipped.
        if (stage.color_op == D3DTOP_DOTPRODUCT3) {
            text.append(cat({"  cur = clamp(", operation(stage.color_op, c0, c1, c2, "", i), ", 0.0, 1.0);\n"}));
            continue;
        }
        // A disabled alpha operation carries the previous alpha on while the colour still changes.
        std::string alpha = stage.alpha_op == D3DTOP_DISABLE ? (i == 0 ? "oD0.a" : "cur.a")
                                                             : operation(stage.alpha_op, a0, a1, a2, ".a", i);
        // Every stage result is clamped before the next one reads it, so a MODULATE4X cannot hand
        // on values above 1.
        text.append(cat({"  cur = clamp(vec4(", operation(stage.color_op, c0, c1, c2, ".rgb", i), ", ", alpha,
                         "), 0.0, 1.0);\n"}));
    }
    // Specular is added once, after the last stage, and leaves alpha as it was.
    if (key.specular_add)
        text.append("  cur.rgb = clamp(cur.rgb + oD1.rgb, 0.0, 1.0);\n");
    text.append("  d3d_write_color(cur);\n}\n");
    return text;
}
