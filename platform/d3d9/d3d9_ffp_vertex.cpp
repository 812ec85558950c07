// The generated vertex side of the fixed-function pipeline: transforms,
// per-vertex lighting (Direct3D's model), tweening and texture coordinates.
#include <string>

#include "platform/d3d9/d3d9_program.h"

namespace {

std::string material_source(const D3D9VertexKey& key, uint8_t source, const char* material)
{
    if (key.color_vertex) {
        if (source == D3DMCS_COLOR1 && key.has_diffuse)
            return "d3d_diffuse";
        if (source == D3DMCS_COLOR2 && key.has_specular)
            return "d3d_specular";
    }
    return material;
}

void append_lighting(const D3D9VertexKey& key, std::string& text)
{
    text += "  vec3 P = (d3d_world_view * pos).xyz;\n"
            "  vec3 N = mat3(d3d_normal_matrix) * nrm;\n";
    if (key.normalize_normals)
        text += "  if (dot(N, N) > 0.0) N = normalize(N);\n";
    text += key.local_viewer ? "  vec3 V = length(P) > 0.0 ? normalize(-P) : vec3(0.0, 0.0, -1.0);\n"
                             : "  vec3 V = vec3(0.0, 0.0, -1.0);\n";
    text += "  vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);\n";
    for (int i = 0; i < key.light_count; ++i) {
        std::string n = std::to_string(i);
        text += "  {\n    vec3 L; float att = 1.0;\n";
        if (key.light_types[i] == D3DLIGHT_DIRECTIONAL) {
            text += "    L = d3d_light_direction[" + n + "].xyz;\n";
        } else {
            text += "    vec3 d = d3d_light_position[" + n + "].xyz - P;\n"
                    "    float dist = length(d);\n"
                    "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
                    "    vec4 a = d3d_light_attenuation[" + n + "];\n"
                    "    float denom = a.x + a.y * dist + a.z * dist * dist;\n"
                    "    att = dist > a.w ? 0.0 : (denom > 0.0 ? 1.0 / denom : 1.0);\n";
            if (key.light_types[i] == D3DLIGHT_SPOT)
                text += "    vec4 s = d3d_light_spot[" + n + "];\n"
                        "    float rho = dot(L, d3d_light_direction[" + n + "].xyz);\n"
                        "    if (rho <= s.y) att = 0.0;\n"
                        "    else if (rho < s.x) att *= pow(clamp((rho - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0), s.z);\n";
        }
        text += "    float ndotl = max(dot(N, L), 0.0);\n"
                "    ambient += att * d3d_light_ambient[" + n + "].rgb;\n"
                "    diffuse += att * ndotl * d3d_light_diffuse[" + n + "].rgb;\n"
                "    if (ndotl > 0.0 && d3d_material_power > 0.0) {\n"
                "      vec3 H = normalize(V + L);\n"
                "      specular += att * pow(max(dot(N, H), 0.0), d3d_material_power) * d3d_light_specular[" + n + "].rgb;\n"
                "    }\n  }\n";
    }
    text += "  vec4 md = " + material_source(key, key.diffuse_source, "d3d_material_diffuse") + ";\n";
    text += "  vec4 ma = " + material_source(key, key.ambient_source, "d3d_material_ambient") + ";\n";
    text += "  vec4 ms = " + material_source(key, key.specular_source, "d3d_material_specular") + ";\n";
    text += "  vec4 me = " + material_source(key, key.emissive_source, "d3d_material_emissive") + ";\n";
    text += "  oD0 = clamp(vec4(me.rgb + ma.rgb * (d3d_global_ambient.rgb + ambient) + md.rgb * diffuse, md.a), 0.0, 1.0);\n"
            "  oD1 = clamp(vec4(ms.rgb * specular, ms.a), 0.0, 1.0);\n";
}

}  // namespace

std::string d3d9_generate_vertex_body(const D3D9VertexKey& key)
{
    std::string text =
        "layout(location = 0) in vec4 d3d_position;\n"
        "layout(location = 1) in vec4 d3d_normal;\n"
        "layout(location = 2) in vec4 d3d_diffuse;\n"
        "layout(location = 3) in vec4 d3d_specular;\n";
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i)
        text += "layout(location = " + std::to_string(D3D9_LOC_TEXCOORD0 + i) + ") in vec4 d3d_texcoord" +
                std::to_string(i) + ";\n";
    text += "layout(location = 12) in vec4 d3d_position1;\n"
            "layout(location = 13) in vec4 d3d_normal1;\n"
            "uniform mat4 d3d_world_view_proj;\n"
            "uniform mat4 d3d_world_view;\n"
            "uniform mat4 d3d_normal_matrix;\n"
            "uniform float d3d_tween_factor;\n"
            "uniform vec4 d3d_light_position[8];\n"
            "uniform vec4 d3d_light_direction[8];\n"
            "uniform vec4 d3d_light_diffuse[8];\n"
            "uniform vec4 d3d_light_specular[8];\n"
            "uniform vec4 d3d_light_ambient[8];\n"
            "uniform vec4 d3d_light_attenuation[8];\n"
            "uniform vec4 d3d_light_spot[8];\n"
            "uniform vec4 d3d_material_diffuse;\n"
            "uniform vec4 d3d_material_ambient;\n"
            "uniform vec4 d3d_material_specular;\n"
            "uniform vec4 d3d_material_emissive;\n"
            "uniform float d3d_material_power;\n"
            "uniform vec4 d3d_global_ambient;\n"
            "void main() {\n";
    if (key.pretransformed) {
        // x, y in target pixels, z depth, w = 1/w for perspective-correct interpolation.
        text += "  float w = d3d_position.w > 0.0 ? 1.0 / d3d_position.w : 1.0;\n"
                "  vec2 ndc = (d3d_position.xy + 0.5 - d3d_viewport.xy) / d3d_viewport.zw * 2.0 - 1.0;\n"
                "  gl_Position = vec4(ndc * w, (2.0 * d3d_position.z - 1.0) * w, w);\n"
                "  oD0 = d3d_diffuse;\n"
                "  oD1 = d3d_specular;\n";
    } else {
        if (key.tween)
            text += "  vec4 pos = vec4(mix(d3d_position.xyz, d3d_position1.xyz, d3d_tween_factor), 1.0);\n"
                    "  vec3 nrm = mix(d3d_normal.xyz, d3d_normal1.xyz, d3d_tween_factor);\n";
        else
            text += "  vec4 pos = vec4(d3d_position.xyz, 1.0);\n"
                    "  vec3 nrm = d3d_normal.xyz;\n";
        text += "  d3d_set_position(d3d_world_view_proj * pos);\n";
        if (key.lighting)
            append_lighting(key, text);
        else
            text += "  oD0 = d3d_diffuse;\n"
                    "  oD1 = d3d_specular;\n";
    }
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i)
        text += "  oT" + std::to_string(i) + " = d3d_texcoord" + std::to_string(key.texcoord_index[i] & 7) + ";\n";
    text += "}\n";
    return text;
}
