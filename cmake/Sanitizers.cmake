# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build when
# GAME_SANITIZE or GAME_FUZZ is on. float-cast-overflow is named on its own:
# GCC leaves it out of "undefined" (clang has it in). GAME_LEAK_SANITIZER
# says whether the programs carry LeakSanitizer (part of AddressSanitizer).
set(GAME_LEAK_SANITIZER OFF)
if(GAME_SANITIZE OR GAME_FUZZ)
  set(GAME_LEAK_SANITIZER ON)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(game_no_recover -fno-sanitize-recover=all)
  else()
    set(game_no_recover -fno-sanitize-recover=undefined,float-cast-overflow)
  endif()
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer ${game_no_recover})
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# Test programs carry their sanitizer settings in tests/sanitizer_options.cpp,
# compiled once for all of them.
function(game_add_sanitizer_options target)
  if(NOT TARGET game_sanitizer_options)
    add_library(game_sanitizer_options OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizer_options.cpp)
    target_include_directories(game_sanitizer_options PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(game_sanitizer_options PRIVATE
      GAME_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  target_link_libraries(${target} PRIVATE game_sanitizer_options)
endfunction()
