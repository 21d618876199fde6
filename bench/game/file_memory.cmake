# Peak heap of reading hostile table, translation and save files, per input byte.
tamrok_add_bench(game_file_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_memory_bench.cpp
                 LIBS tamrok_game_text tamrok_game_data)
