# Fuzz targets of the readers, in one set-up for the whole tree.
#
#   game_add_fuzz_target(<name> SOURCES <files...> DEPS <libs...> SEEDS <seed-dir>
#                        [INPUT_SECONDS <n>])
#
# The sources define LLVMFuzzerTestOneInput; SEEDS is a folder of inputs kept
# in the tree (relative to the calling folder or absolute). INPUT_SECONDS is
# how long one input may take before scripts/fuzz.sh counts it as a finding
# (10 by default: a reader's input takes milliseconds).
# - Without GAME_FUZZ the target gets a main that replays every seed once, and
#   CTest runs that replay as the test <name>_seeds.
# - With GAME_FUZZ (clang only) every library of the build is instrumented for
#   coverage and built with AddressSanitizer and UndefinedBehaviorSanitizer
#   (cmake/Sanitizers.cmake), and the target is a libFuzzer program. CTest
#   runs it once over its seeds as <name>_seeds, so the test suite and the
#   fuzzing share one build. The target fuzz_targets builds them all, and
#   <build>/fuzz_targets.txt lists "<name> <program> <seed-dir> <input-seconds>"
#   per line for scripts/fuzz.sh.

if(GAME_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "GAME_FUZZ needs clang: configure with "
                        "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Set before any library is declared, so that each one a target reaches
  # reports its coverage and its faults.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(fuzz_targets)
  # Written once the whole tree has declared its targets.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL game_write_fuzz_list)
endif()

set(GAME_FUZZ_REPLAY_MAIN ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)

function(game_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SEEDS;INPUT_SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_INPUT_SECONDS)
    set(ARG_INPUT_SECONDS 10)
  endif()
  if(NOT ARG_SOURCES OR NOT ARG_SEEDS)
    message(FATAL_ERROR "game_add_fuzz_target(${name}): SOURCES and SEEDS are required")
  endif()
  cmake_path(ABSOLUTE_PATH ARG_SEEDS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE seeds)
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "game_add_fuzz_target(${name}): no seed folder ${seeds}")
  endif()
  if(GAME_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${name})
    set_property(GLOBAL APPEND PROPERTY GAME_FUZZ_LIST "${name} $<TARGET_FILE:${name}> ${seeds} ${ARG_INPUT_SECONDS}")
    # libFuzzer runs every input of the folder once and stops.
    set(replay_options -runs=0)
  else()
    add_executable(${name} ${ARG_SOURCES} ${GAME_FUZZ_REPLAY_MAIN})
    set(replay_options)
  endif()
  game_add_sanitizer_options(${name})
  if(GAME_BUILD_TESTS)
    add_test(NAME ${name}_seeds COMMAND ${name} ${replay_options} ${seeds})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

function(game_write_fuzz_list)
  get_property(list GLOBAL PROPERTY GAME_FUZZ_LIST)
  list(JOIN list "\n" lines)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}\n")
endfunction()
