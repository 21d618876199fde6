# The game's VBlank handler with its sound driver: one frame's interrupt with eight records
# playing.
tamrok_add_bench(game_story SOURCES ${CMAKE_CURRENT_LIST_DIR}/story_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime ALLOCATIONS)
