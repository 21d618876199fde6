# The battle screens' raster transitions: host time per game frame in the sweep (the line timer's
# handler on every line) and in the wave fade (the line compare's handler on every line).
tamrok_add_bench(game_battle_raster SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_raster_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime tamrok_game_data)
add_dependencies(bench_game_battle_raster cartridge_battle_formation_standins)
