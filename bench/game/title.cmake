# One frame of an achievement card's wave: the wave step and the frame with its 32 line
# interrupts, each reporting its line to one subscriber.
tamrok_add_bench(game_title SOURCES ${CMAKE_CURRENT_LIST_DIR}/title_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime ALLOCATIONS)
