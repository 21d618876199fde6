# The field: one idle field frame with sixteen people in view, and a whole map load.
tamrok_add_bench(game_field_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_frame_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime tamrok_game_data)
add_dependencies(bench_game_field_frame cartridge_field_people_standins)
