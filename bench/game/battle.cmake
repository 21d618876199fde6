# The battle engine's guarded writer and the knock-out check's standing path, with a host
# subscriber listening to the writes.
tamrok_add_bench(game_battle SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime)
