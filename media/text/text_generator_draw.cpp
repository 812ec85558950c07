// Drawing a built 3D string.
#include "engine/container.h"
#include "engine/renderer.h"
#include "media/text/text_generator.h"

void text_env_container_draw(Renderer& renderer, VertexBufferContainer& container)
{
    container.set_effect_scalar("alpha", 1.0f);
    container.set_effect_scalar("color", 1.0f);
    container.clear_effect_texture_names();
    container.set_effect_texture_name("tex", 1);
    container.set_effect_world("WORLD");
    container.set_effect_view_projection("VIEWPROJ");
    renderer.current_container = &container;
    renderer.draw_current_container();
}

void TextGenerator::draw_string()
{
    if (!renderer)
        return;
    if (plain_container) {
        renderer->current_container = plain_container;
        renderer->draw_current_container();
    }
    if (textured_container)
        text_env_container_draw(*renderer, *textured_container);
}

VertexBufferContainer* TextGenerator::prepare_shadow_container()
{
    if (!shadow_container)
        return nullptr;
    shadow_container->set_effect_world("WORLD");
    shadow_container->set_effect_view_projection("VIEWPROJ");
    shadow_container->set_effect_scalar("decal", 0.0f);
    return shadow_container;
}
