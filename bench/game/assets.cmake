# The game's LZ codec, the map-bank packer with its cache and the region export: what the
# resource build and a start with edited maps cost.
tamrok_add_bench(game_assets SOURCES ${CMAKE_CURRENT_LIST_DIR}/assets_bench.cpp
                 LIBS tamrok_game_data)
