# The people on the map: one field frame's advance and drawing of 16 people in view, natively and
# on the interpreter running the stand-in.
tamrok_add_bench(game_field_people SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_people_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime)
add_dependencies(bench_game_field_people cartridge_field_people_standins)
