# The world's frame sprites, light chunks, landmark build and UI mask.
tamrok_add_bench(game_scene_world_building
                 SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_world_building_bench.cpp
                 LIBS tamrok_game_scene_world)
