# The data tables: `table_at` on an edited fixed row and on a re-packed monster table, and the
# CSV export of all eleven tables.
tamrok_add_bench(game_data SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_bench.cpp
                 LIBS tamrok_game_data_reads tamrok_game_data)
