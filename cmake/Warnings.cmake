# High warning level for every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# GCC's form of the local shadowing warning; clang (the test build) has none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wshadow=local)
endif()
# clang's -Wall also warns where GCC's does not: brace elision in an aggregate
# (GCC leaves -Wmissing-braces out of -Wall in C++) and a character literal as
# an index. GCC's -Wchar-subscripts still catches a char variable as an index.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-missing-braces -Wno-char-subscripts)
endif()
