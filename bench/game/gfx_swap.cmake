# The graphics swap's loading at start: the 211 field maps rebuilt and cached (cold) or read back
# from the cache (warm), and every sheet loader together; and the swap's pass of a game step.
tamrok_add_bench(game_gfx_swap SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_swap_bench.cpp
                 LIBS tamrok_game_gb)
