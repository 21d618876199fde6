# The host item tab and item dialog: the tab's View from game RAM, its whole picture, and the
# item dialog's crystal chooser picture over the tab's list.
tamrok_add_bench(game_inventory_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/inventory_screens_bench.cpp
  LIBS tamrok_game_ui)
