# Warnings for the project's own targets (not for third-party sources compiled into it).
add_library(tamrok_warnings INTERFACE)
target_compile_options(tamrok_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
