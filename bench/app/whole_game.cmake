# The whole game's step on the sample cartridge, at each graphics level, from the program's own
# frame timing log while it plays the sample's movies (needs a display: xvfb-run).
tamrok_add_bench(whole_game SOURCES ${CMAKE_CURRENT_LIST_DIR}/whole_game_bench.cpp)
target_compile_definitions(bench_whole_game PRIVATE TAMROK_BINARY="$<TARGET_FILE:tamrok>"
                           TAMROK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_whole_game tamrok cartridge_game_sample)
