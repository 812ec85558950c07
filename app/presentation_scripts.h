// Shader scripts of the front end's 3D scenes, attached to containers.
#pragma once

// Environment-mapped colour: the normal through WORLD picks the sphere-map
// texel, the colour is alpha x color with an opaque alpha. The same program
// as the 3D text's textured part.
extern const char* const& ENV_COLOR_SCRIPT;
extern const char* const& TITLE_ENV_SCRIPT;

// Light streaks from silhouette edges: vertices that face away from `Light`
// are pushed `longueur` away from it, fading to their tips; two passes with
// opposite culling, blended additively without depth.
extern const char* const EDGE_EXTRUSION_SCRIPT;
