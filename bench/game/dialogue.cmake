# The field dialogue: typing a long script with fast text through the token reader and the drawer,
# with translated runs loaded.
tamrok_add_bench(game_dialogue SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogue_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime ALLOCATIONS)
