// The generated texture-stage combiner of the fixed-function pipeline.
#include <string>

#include "platform/d3d9/d3d9_program.h"

namespace {

std::string argument(uint8_t arg, int stage)
{
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "oD0"; break;
    case D3DTA_CURRENT: value = stage == 0 ? "oD0" : "cur"; break;
    case D3DTA_TEXTURE: value = "t" + std::to_string(stage); break;
    case D3DTA_TFACTOR: value = "d3d_texture_factor"; break;
    case D3DTA_SPECULAR: value = "oD1"; break;
    case D3DTA_TEMP: value = "temp"; break;
    default: value = "vec4(1.0)"; break;
    }
    if (arg & D3DTA_COMPLEMENT)
        value = "(vec4(1.0) - " + value + ")";
    if (arg & D3DTA_ALPHAREPLICATE)
        value = value + ".aaaa";
    return value;
}

// The operation on the channels c (".rgb" or ".a") of vec4 arguments.
std::string operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      const std::string& c, int stage)
{
    std::string x = "(" + a1 + ")" + c, y = "(" + a2 + ")" + c, z = "(" + a0 + ")" + c;
    std::string t = "t" + std::to_string(stage);
    switch (op) {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    case D3DTOP_MODULATE: return x + " * " + y;
    case D3DTOP_MODULATE2X: return x + " * " + y + " * 2.0";
    case D3DTOP_MODULATE4X: return x + " * " + y + " * 4.0";
    case D3DTOP_ADD: return x + " + " + y;
    case D3DTOP_ADDSIGNED: return x + " + " + y + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(" + x + " + " + y + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return x + " - " + y;
    case D3DTOP_ADDSMOOTH: return x + " + " + y + " - " + x + " * " + y;
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + y + ", " + x + ", oD0.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + y + ", " + x + ", " + t + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + y + ", " + x + ", d3d_texture_factor.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + y + ", " + x + ", " + (stage == 0 ? "oD0" : "cur") + ".a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return x + " + " + y + " * (1.0 - " + t + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return x + " + (" + a1 + ").a * " + y;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return x + " * " + y + " + (" + a1 + ").a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - (" + a1 + ").a) * " + y + " + " + x;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(1.0 - " + x + ") * " + y + " + (" + a1 + ").a";
    case D3DTOP_DOTPRODUCT3:
        return "vec4(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5))" + c;
    case D3DTOP_MULTIPLYADD: return z + " + " + x + " * " + y;
    case D3DTOP_LERP: return "mix(" + y + ", " + x + ", " + z + ")";
    default: return "(" + std::string(stage == 0 ? "oD0" : "cur") + ")" + c;  // bump mapping and others pass through
    }
}

}  // namespace

std::string d3d9_generate_pixel_body(const D3D9PixelKey& key)
{
    std::string text = "uniform vec4 d3d_texture_factor;\n"
                       "void main() {\n"
                       "  vec4 cur = oD0;\n"
                       "  vec4 temp = vec4(0.0);\n";
    for (int i = 0; i < key.stage_count; ++i) {
        const D3D9StageKey& stage = key.stages[i];
        std::string n = std::to_string(i);
        // A stage without a texture reads opaque white, so MODULATE keeps the diffuse colour.
        text += "  vec4 t" + n + " = " +
                (stage.texture_bound ? "texture(s" + n + ", oT" + n + ".xy)" : std::string("vec4(1.0)")) + ";\n";
        std::string c0 = argument(stage.color_args[0], i), c1 = argument(stage.color_args[1], i),
                    c2 = argument(stage.color_args[2], i);
        std::string a0 = argument(stage.alpha_args[0], i), a1 = argument(stage.alpha_args[1], i),
                    a2 = argument(stage.alpha_args[2], i);
        std::string previous_alpha = i == 0 ? "oD0.a" : "cur.a";
        if (stage.color_op == D3DTOP_DOTPRODUCT3) {
            text += "  cur = clamp(" + operation(stage.color_op, c0, c1, c2, "", i) + ", 0.0, 1.0);\n";
            continue;
        }
        std::string alpha = stage.alpha_op == D3DTOP_DISABLE ? previous_alpha
                                                             : operation(stage.alpha_op, a0, a1, a2, ".a", i);
        text += "  cur = clamp(vec4(" + operation(stage.color_op, c0, c1, c2, ".rgb", i) + ", " + alpha +
                "), 0.0, 1.0);\n";
    }
    if (key.specular_add)
        text += "  cur.rgb = clamp(cur.rgb + oD1.rgb, 0.0, 1.0);\n";
    text += "  d3d_write_color(cur);\n}\n";
    return text;
}
