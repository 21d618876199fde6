# The scene model's files, read at every start: the landmark table's defaults file and a file of
# 16,384 rows, and a tag file of 128 lights and 128 waters (64 such loads run at start).
tamrok_add_bench(game_scene_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_files_bench.cpp
                 LIBS tamrok_game_scene)
