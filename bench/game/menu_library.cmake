# The system library's menu routines: a page of eight item rows drawn natively and by the
# interpreter running the stand-ins.
tamrok_add_bench(game_menu_library SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_library_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime)
add_dependencies(bench_game_menu_library cartridge_menu_library_standins)
