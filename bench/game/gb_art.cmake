# The Game Boy art extraction on the synthetic cartridge with a game loop that never waits:
# interpreted frames without drawing (the warm-up), frames drawn and captured (the effects), the
# sheet encodes, and one whole extraction.
tamrok_add_bench(game_gb_art SOURCES ${CMAKE_CURRENT_LIST_DIR}/gb_art_bench.cpp
                 LIBS tamrok_game_gb)
add_dependencies(bench_game_gb_art cartridge_gb_effect_player)
