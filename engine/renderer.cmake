game_add_library(engine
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
  DEPS engine_mesh engine_core platform_d3d9 platform_d3dx9 platform_win32)
