// Device creation steps of the Direct3D 9 form: a re-created device keeps
// the lights switched as the game left them, and the caller maps the screen
// after creation.
#include "engine/renderer.h"

void Renderer::clear_light_switches_on_creation() {}

void Renderer::map_screen_on_creation() {}
