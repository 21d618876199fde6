# The battle engine's action dispatch into a registered body and into cartridge code run by the
# interpreter, and the round's turn-order shuffle.
tamrok_add_bench(game_battle_dispatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_dispatch_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime ALLOCATIONS)
