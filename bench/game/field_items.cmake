# The field item effects: one use of a potion (also through its dispatcher), a cure book and an
# elixir from the field menu.
tamrok_add_bench(game_field_items SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_items_bench.cpp
                 LIBS tamrok_game_routines tamrok_game_runtime tamrok_game_data)
add_dependencies(bench_game_field_items cartridge_field_items_standins)
