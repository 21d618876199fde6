# The saves: the save writer's per-step look at the battery RAM's save area and at the host
# slots, and a save slot's text written and read.
tamrok_add_bench(game_saves SOURCES ${CMAKE_CURRENT_LIST_DIR}/saves_bench.cpp
                 LIBS tamrok_game_data_reads tamrok_game_data)
