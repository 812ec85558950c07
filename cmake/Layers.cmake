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
#
# The sources of a RENDERER library that game_form_free_sources names do not
# include the renderer's device names, so they compile alike in both forms:
# they are compiled once, into the object library <name>_form_free, whose
# objects both forms hold. They are compiled with GAME_FORM_FREE defined, and
# engine/render_device.h stops the build when one of them includes it.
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

# game_form_free_sources(name source...): sources of the RENDERER library
# <name> (given to it as usual) that compile alike in both forms.
function(game_form_free_sources name)
  set_property(TARGET ${name} APPEND PROPERTY GAME_FORM_FREE_SOURCES ${ARGN})
endfunction()

# Gives <name>_d8 what <name> holds now beyond its Direct3D 9 files: its
# sources, its own compile options and definitions, and its libraries (the
# twin of each where there is one). The form-free sources move to
# <name>_form_free, whose objects both forms take.
function(game_complete_twin name)
  set(twin ${name}_d8)
  get_target_property(sources ${name} SOURCES)
  get_target_property(d3d9_only ${name} GAME_D3D9_ONLY_SOURCES)
  if(d3d9_only)
    list(REMOVE_ITEM sources ${d3d9_only})
  endif()
  get_target_property(form_free ${name} GAME_FORM_FREE_SOURCES)
  set(targets_of_own_options ${twin})
  if(form_free)
    foreach(source IN LISTS form_free)
      if(NOT source IN_LIST sources)
        message(FATAL_ERROR "game_form_free_sources(${name}): ${source} is not a source of ${name} in both forms")
      endif()
    endforeach()
    set(shared ${name}_form_free)
    add_library(${shared} OBJECT ${form_free})
    target_compile_definitions(${shared} PRIVATE GAME_FORM_FREE)
    get_target_property(deps ${name} LINK_LIBRARIES)
    target_link_libraries(${shared} PRIVATE ${deps})
    list(REMOVE_ITEM sources ${form_free})
    get_target_property(own_sources ${name} SOURCES)
    list(REMOVE_ITEM own_sources ${form_free})
    set_property(TARGET ${name} PROPERTY SOURCES ${own_sources} $<TARGET_OBJECTS:${shared}>)
    list(APPEND sources $<TARGET_OBJECTS:${shared}>)
    list(APPEND targets_of_own_options ${shared})
  endif()
  target_sources(${twin} PRIVATE ${sources})
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS)
    get_target_property(own_values ${name} ${property})
    foreach(target IN LISTS targets_of_own_options)
      set(own ${own_values})
      get_target_property(present ${target} ${property})
      if(own AND present)
        list(REMOVE_ITEM own ${present})
      endif()
      if(own)
        set_property(TARGET ${target} APPEND PROPERTY ${property} ${own})
      endif()
    endforeach()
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
