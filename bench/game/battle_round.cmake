# The battle engine's round: 4 members and 27 enemies carried out entry by entry on stub
# handlers and screens that do not wait.
tamrok_add_bench(game_battle_round SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_round_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime ALLOCATIONS)
