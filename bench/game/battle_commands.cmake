# The battle menus' redraws a key press causes (the top menu with its frame wait, a member's item
# list) and the whole battle setup, each against an idle frame or called alone.
tamrok_add_bench(game_battle_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_commands_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime tamrok_game_data)
