# The host service, save and dialogue screens: each picture, and the dialogue box's typewriter
# step per character on a long page.
tamrok_add_bench(game_town_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/town_screens_bench.cpp
  LIBS tamrok_game_ui)
