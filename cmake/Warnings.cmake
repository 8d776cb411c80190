# One place for the warning flags every target of ours gets.
add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${QUORVEL_WERROR}>:-Werror>)
