# The game text: the machine's reads of the two text segments, text keys' far pointers and
# measuring a line of host text, drawing a line into screen cells and wrapping a battle-log paragraph;
# setting the language (clearing and loading both translation files) and exporting all texts.
tamrok_add_bench(game_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/cell_text_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/wrap_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/text_table_bench.cpp
                 LIBS tamrok_game_text_reads tamrok_game_text)
