game_add_library(engine
  SOURCES
    option_store.cpp
    texture_pixels.cpp
    screenshot_file.cpp
    renderer_log.cpp
  DEPS engine_core platform_win32)
