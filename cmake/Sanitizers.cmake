# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build when GAME_SANITIZE is on.
# float-cast-overflow is named on its own: GCC leaves it out of "undefined".
if(GAME_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# Test programs carry their sanitizer settings in tests/sanitizer_options.cpp.
function(game_add_sanitizer_options target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sanitizer_options.cpp)
  target_compile_definitions(${target} PRIVATE GAME_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()
