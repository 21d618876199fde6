# The battle effect animations: host time of a frame while the bow plays (a frame that draws a
# step, a frame that only waits), of the flame's and the missile projectile's heavy frames,
# against an idle frame.
tamrok_add_bench(game_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime tamrok_game_data)
add_dependencies(bench_game_effects cartridge_effect_standins)
