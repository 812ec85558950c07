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
# the renderer's records, or links one that does, is flagged RENDERER and
# built twice: <name> in the Direct3D 9 form from SOURCES and D3D9_SOURCES,
# and <name>_d8 in the Direct3D 8 form from SOURCES and D3D8_SOURCES, with
# GAME_D3D8 defined. The twin is completed at the end of the folder's
# CMakeLists.txt, so that sources, compile options and libraries added later
# to <name> (target_sources, target_compile_options, target_link_libraries)
# reach it as well; each library linked that has a _d8 twin is replaced by
# it. A program links one form only: both define the same symbols.
function(game_add_library name)
  cmake_parse_arguments(ARG "RENDERER" "" "SOURCES;D3D9_SOURCES;D3D8_SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_D3D9_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_RENDERER)
    add_library(${name}_d8 STATIC ${ARG_D3D8_SOURCES})
    target_compile_definitions(${name}_d8 PUBLIC GAME_D3D8)
    target_link_libraries(${name}_d8 PUBLIC platform_d3d8 platform_d3dx8)
    set_property(TARGET ${name} PROPERTY GAME_D3D9_ONLY_SOURCES ${ARG_D3D9_SOURCES})
    # A deferred call reads its arguments when it runs: pass the name as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL game_complete_twin [[${name}]])")
  endif()
endfunction()

# Gives <name>_d8 what <name> holds now beyond its Direct3D 9 files: its
# sources, its own compile options and definitions, and its libraries (the
# twin of each where there is one).
function(game_complete_twin name)
  set(twin ${name}_d8)
  get_target_property(sources ${name} SOURCES)
  get_target_property(d3d9_only ${name} GAME_D3D9_ONLY_SOURCES)
  if(d3d9_only)
    list(REMOVE_ITEM sources ${d3d9_only})
  endif()
  target_sources(${twin} PRIVATE ${sources})
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS)
    get_target_property(own ${name} ${property})
    get_target_property(present ${twin} ${property})
    if(own AND present)
      list(REMOVE_ITEM own ${present})
    endif()
    if(own)
      set_property(TARGET ${twin} APPEND PROPERTY ${property} ${own})
    endif()
  endforeach()
  get_target_property(deps ${name} LINK_LIBRARIES)
  set(twin_deps)
  foreach(dep IN LISTS deps)
    if(TARGET ${dep}_d8)
      list(APPEND twin_deps ${dep}_d8)
    else()
      list(APPEND twin_deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${twin} PUBLIC ${twin_deps})
endfunction()
