# The title logo's build at eight times the logo area (run on a worker in the program), and the
# first decode of the 32 world-card parts (run in the background).
tamrok_add_bench(game_title_logo SOURCES ${CMAKE_CURRENT_LIST_DIR}/title_logo_bench.cpp
  LIBS tamrok_game_ui)
