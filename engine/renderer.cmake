# The device steps whose calls differ between the renderer's two forms.
game_add_library(engine_render_steps RENDERER
  D3D9_SOURCES render_steps_d3d9.cpp
  D3D8_SOURCES d3d8/render_steps_d3d8.cpp
  DEPS platform_d3d9 platform_d3dx9)

game_add_library(engine RENDERER
  SOURCES
    option_store.cpp
    texture_pixels.cpp
    texture_manager.cpp
    screenshot_file.cpp
    screenshot.cpp
    renderer_log.cpp
    renderer.cpp
    renderer_device.cpp
    render_state.cpp
    renderer_textures.cpp
    renderer_transforms.cpp
    renderer_lights.cpp
    renderer_2d.cpp
    view_2d.cpp
    container_formats.cpp
    container_buffers.cpp
    container_fill.cpp
    container_edges.cpp
    container_list.cpp
    container_effect.cpp
    container_updates.cpp
    container_relight.cpp
    build_container.cpp
    effect_dialect.cpp
    builtin_effects.cpp
    builtin_effects_two_texture.cpp
    builtin_effects_env_map.cpp
    builtin_effects_bump.cpp
    builtin_effects_horizon.cpp
    builtin_effects_shadow.cpp
    draw_container.cpp
    draw_container_common.cpp
    draw_container_effects.cpp
    bump_technique.cpp
    draw_container_shadow.cpp
  D3D9_SOURCES
    renderer_caps.cpp
    device_creation_steps.cpp
    bump_technique_select.cpp
    horizon_technique.cpp
    tween_layout.cpp
  D3D8_SOURCES
    d3d8/renderer_caps_d3d8.cpp
    d3d8/device_creation_steps_d3d8.cpp
    d3d8/bump_technique_select_d3d8.cpp
    d3d8/horizon_technique_d3d8.cpp
    d3d8/tween_layout_d3d8.cpp
  DEPS engine_render_steps engine_shader engine_mesh engine_core platform_d3d9 platform_d3dx9 platform_win32)

# Sources that do not include the renderer's device names: one build for both forms.
game_form_free_sources(engine
  effect_dialect.cpp option_store.cpp renderer_log.cpp screenshot_file.cpp texture_pixels.cpp)
