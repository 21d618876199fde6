# The translated-code runtime: native calls through the adapters, fiber round trips with a
# call-out into ROM code, and hook dispatch.
tamrok_add_bench(game_runtime SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_bench.cpp
                 LIBS tamrok_game_runtime)
