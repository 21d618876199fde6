# Text-key recovery: the archive build's walk of every text-loading routine of a cartridge.
tamrok_add_bench(game_text_recovery SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_recovery_bench.cpp
                 LIBS tamrok_game_text_recovery tamrok_game_text)
add_dependencies(bench_game_text_recovery cartridge_text_recovery)
