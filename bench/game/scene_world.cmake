# The world view's model: an unchanged update, one changed map byte (the ground pass), a rebuild,
# and the projection of a hundred sprites and lights.
tamrok_add_bench(game_scene_world SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_world_bench.cpp
                 LIBS tamrok_game_scene_world)
