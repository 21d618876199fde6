# The host UI toolkit: building a Chrome (font look cached or counted), a full-screen window with
# its layout cached or built, a tabbed window and a dialogue box, all with the three record sinks.
tamrok_add_bench(game_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp LIBS tamrok_game_ui)
