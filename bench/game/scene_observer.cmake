# The scene observer's description of a game step: a field with tagged lights and water, and a
# battle with a lit animation.
tamrok_add_bench(game_scene_observer SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_observer_bench.cpp
                 LIBS tamrok_game_scene)
