# High warning level for every target of the project.
add_compile_options(-Wall -Wextra -Wshadow=local -Wno-unused-parameter)
