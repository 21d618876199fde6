# The host picture compositor, per colour variant: composed with an owner drawing a tabbed
# window, the retained picture handed out, and the retained picture faded with its layers.
tamrok_add_bench(game_compositor SOURCES ${CMAKE_CURRENT_LIST_DIR}/compositor_bench.cpp
  LIBS tamrok_game_ui)
