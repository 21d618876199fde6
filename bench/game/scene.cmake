# The scene model: a frame's lights and water words, seeding the tags from a 210-map cartridge,
# and copying and moving a scene record.
tamrok_add_bench(game_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp
                 LIBS tamrok_game_scene)
