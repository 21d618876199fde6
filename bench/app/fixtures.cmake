# The fixtures' own cost per view: a shot's PNG encoding, a soak row with and without its memory
# digests, and a state dump.
tamrok_add_bench(fixtures SOURCES ${CMAKE_CURRENT_LIST_DIR}/fixtures_bench.cpp LIBS tamrok_app)
