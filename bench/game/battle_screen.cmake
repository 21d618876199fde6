# The host battle screen: the command layout's and the meat preview's picture, one step's HP
# tracking, and the enemy HP boxes' rebuild.
tamrok_add_bench(game_battle_screen SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_screen_bench.cpp
  LIBS tamrok_game_ui)
