# The Game Boy battle effects and intro captions: a battlefield picture with an effect frame over
# three portraits, the background decoding of a full set of effects, and typing a caption page.
tamrok_add_bench(game_gb_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/gb_effects_bench.cpp
                 LIBS tamrok_game_gb)
