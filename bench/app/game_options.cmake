# The input movie's share of a game step: replaying, recording, and the hook refresh of a frame.
tamrok_add_bench(input_movie SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_movie_bench.cpp LIBS tamrok_app)
