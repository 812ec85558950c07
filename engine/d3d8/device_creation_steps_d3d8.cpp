// Device creation steps of the Direct3D 8 form: every creation, re-creation
// included, starts with all lights switched off (their definitions stay and
// are sent again), and maps the screen to the new back buffer itself.
#include "engine/renderer.h"

void Renderer::clear_light_switches_on_creation()
{
    for (LightSlot& light : lights)
        light.enabled = 0;
}

void Renderer::map_screen_on_creation() { reset_screen_mapping(); }
