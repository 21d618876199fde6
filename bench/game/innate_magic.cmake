# The innate magic's screen-wide animations: host time of the flare's busiest step frames and of
# a whirlpool background frame.
tamrok_add_bench(game_innate_magic SOURCES ${CMAKE_CURRENT_LIST_DIR}/innate_magic_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime tamrok_game_data)
add_dependencies(bench_game_innate_magic cartridge_effect_standins)
