# The battle screens' message paths: the word list's append under a session, the number and
# name buffers, and the item count of the command menus.
tamrok_add_bench(game_battle_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_screens_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime)
