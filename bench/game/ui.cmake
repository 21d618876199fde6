# The host UI toolkit: building a Chrome (font look cached or counted), a full-screen window with
# its layout cached or built, a tabbed window and a dialogue box, all with the three record sinks;
# a text line with a token and a seal and its measure, a labelled bar, the detail strip's update,
# and the readers' item row and monster picture.
tamrok_add_bench(game_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_toolkit_bench.cpp LIBS tamrok_game_ui)
