# The description files the level loader reads. With GAME_FUZZ (clang) a
# libFuzzer program; otherwise it replays its seed corpus as a test through
# the media readers' replay program.
set(GAME_DESCRIPTION_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
if(GAME_FUZZ)
  # The game library gets the flag from the level target's set-up.
  target_compile_options(script PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(game_fuzz_description ${GAME_DESCRIPTION_FUZZ_DIR}/description_fuzz.cpp)
  target_compile_options(game_fuzz_description PRIVATE -fsanitize=fuzzer)
  target_link_options(game_fuzz_description PRIVATE -fsanitize=fuzzer)
else()
  add_executable(game_fuzz_description ${GAME_DESCRIPTION_FUZZ_DIR}/description_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/tests/media/fuzz/replay_main.cpp)
  add_test(NAME game_fuzz_description_seeds
    COMMAND game_fuzz_description ${GAME_DESCRIPTION_FUZZ_DIR}/seeds/description)
  set_tests_properties(game_fuzz_description_seeds PROPERTIES ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1")
endif()
target_link_libraries(game_fuzz_description PRIVATE game)
