# How the code that only the test, benchmark and fuzz programs hold is
# compiled (their libraries keep the build's own flags).
#
# GAME_TEST_CODE_DIAGNOSTICS_ONLY: that code is compiled for its diagnostics
# alone, with no object made (gcc -fsyntax-only): the GCC check's form. The
# code that players build, the libraries, programs and tools, is compiled in
# full there; the test code's programs are made by the instrumented build.
option(GAME_TEST_CODE_DIAGNOSTICS_ONLY "Compile test, benchmark and fuzz code for its diagnostics only (no objects)" OFF)

# game_test_code_options([FUZZ_TARGETS]): for the folder that calls it.
# Test and benchmark code is compiled in the instrumented build (Debug)
# without optimisation, as at -O1 it would take about half of that build's
# time, and reports no coverage to libFuzzer. The fuzz targets (FUZZ_TARGETS)
# keep the build's optimisation and their coverage, as the libraries do.
function(game_test_code_options)
  cmake_parse_arguments(ARG "FUZZ_TARGETS" "" "" ${ARGN})
  if(GAME_TEST_CODE_DIAGNOSTICS_ONLY)
    add_compile_options(-fsyntax-only)
  endif()
  if(NOT ARG_FUZZ_TARGETS)
    add_compile_options($<$<CONFIG:Debug>:-O0>)
    if(GAME_FUZZ)
      add_compile_options(-fno-sanitize=fuzzer-no-link)
    endif()
  endif()
endfunction()
