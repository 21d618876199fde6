# The system library: an idle menu frame (frame wait and keypad) natively and on the interpreter,
# and clearing the tile patterns natively and on the interpreter.
tamrok_add_bench(game_library SOURCES ${CMAKE_CURRENT_LIST_DIR}/library_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime)
add_dependencies(bench_game_library cartridge_library_standins)
