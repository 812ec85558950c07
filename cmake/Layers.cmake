# Adds a folder of the tree when it holds a CMakeLists.txt, so that a layer can
# grow one sub-library at a time.
function(game_add_layer dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# game_add_library(name [RENDERER] SOURCES ... [D3D9_SOURCES ...]
#                   [D3D8_SOURCES ...] DEPS ...): a static library of the project.
# DEPS must name only libraries of the same or a lower layer.
#
# The renderer has two forms, Direct3D 9 and Direct3D 8, chosen at compile
# time by GAME_D3D8 (engine/render_device.h). A library whose code includes
# the renderer's records is flagged RENDERER and built twice: <name> in the
# Direct3D 9 form from SOURCES and D3D9_SOURCES, and <name>_d8 in the
# Direct3D 8 form from SOURCES and D3D8_SOURCES, with GAME_D3D8 defined and
# each dependency that has a _d8 twin replaced by it. A program links one
# form only: both define the same symbols.
function(game_add_library name)
  cmake_parse_arguments(ARG "RENDERER" "" "SOURCES;D3D9_SOURCES;D3D8_SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_D3D9_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_RENDERER)
    set(twin_deps platform_d3d8 platform_d3dx8)
    foreach(dep IN LISTS ARG_DEPS)
      if(TARGET ${dep}_d8)
        list(APPEND twin_deps ${dep}_d8)
      else()
        list(APPEND twin_deps ${dep})
      endif()
    endforeach()
    add_library(${name}_d8 STATIC ${ARG_SOURCES} ${ARG_D3D8_SOURCES})
    target_compile_definitions(${name}_d8 PUBLIC GAME_D3D8)
    target_link_libraries(${name}_d8 PUBLIC ${twin_deps})
  endif()
endfunction()
