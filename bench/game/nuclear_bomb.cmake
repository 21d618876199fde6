# The nuclear bomb: host time of a converging frame (50 records, up to 27 particles drawn, the
# core and its colours) and of a ripple frame (the wave handler on 79 lines), against an idle
# frame.
tamrok_add_bench(game_nuclear_bomb SOURCES ${CMAKE_CURRENT_LIST_DIR}/nuclear_bomb_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime tamrok_game_data)
add_dependencies(bench_game_nuclear_bomb cartridge_effect_standins)
