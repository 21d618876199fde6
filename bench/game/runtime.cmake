# The translated-code runtime: native calls through the adapters, fiber round trips with a
# call-out into ROM code, and hook dispatch.
tamrok_add_bench(game_runtime SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_bench.cpp
                 LIBS tamrok_game_runtime)
# The computed helpers against the interpreter running the same instructions.
tamrok_add_bench(game_computed SOURCES ${CMAKE_CURRENT_LIST_DIR}/computed_bench.cpp
                 LIBS tamrok_game_runtime)
