# One place for the warning flags every target of ours gets.
add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${QUORVEL_WERROR}>:-Werror>)

# The core and the converter, which handle sizes and bytes and use no Qt, also get the shadowing and
# conversion warnings; in the Qt code int, qsizetype and size_t meet at every call.
add_library(quorvel_strict_warnings INTERFACE)
target_compile_options(quorvel_strict_warnings INTERFACE -Wshadow -Wconversion -Wsign-conversion)
target_link_libraries(quorvel_strict_warnings INTERFACE quorvel_warnings)
