# High warning level for every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# GCC's form of the local shadowing warning; clang (the fuzz build) has none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wshadow=local)
endif()
