# The graphics swap's pass of a game step over a full field: whole-set drawing, per-cell drawing
# of 200 cells, and a whole-set field the game left unchanged (also with listed cells and the font).
tamrok_add_bench(game_gb_field_drawing SOURCES ${CMAKE_CURRENT_LIST_DIR}/gb_field_drawing_bench.cpp
                 LIBS tamrok_game_gb)
