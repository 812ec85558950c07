# Adds a folder of the tree when it holds a CMakeLists.txt, so that a layer can
# grow one sub-library at a time.
function(game_add_layer dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# game_add_library(name SOURCES ... DEPS ...): a static library of the project.
# DEPS must name only libraries of the same or a lower layer.
function(game_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
