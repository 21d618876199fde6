# The host field menu's member screen, character creation with its detail panel, the name entry
# and the bestiary's catalogue page with its grid layout.
tamrok_add_bench(game_field_menu_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_menu_screens_bench.cpp
  LIBS tamrok_game_ui)
