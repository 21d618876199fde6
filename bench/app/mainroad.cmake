# One game step of the shell on the demo cartridge (machine frame, picture, LCD look, sound).
tamrok_add_bench(game_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_frame_bench.cpp LIBS tamrok_app)
add_dependencies(bench_game_frame cartridge_demo)
