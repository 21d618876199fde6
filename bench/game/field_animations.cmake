# The field maps' animations: the heaviest tile step (34 block transfers) and a call without one.
tamrok_add_bench(game_field_animations
                 SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_animations_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime)
add_dependencies(bench_game_field_animations cartridge_field_animations_standins)
