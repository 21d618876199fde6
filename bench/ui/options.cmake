# The options overlay: one menu frame (navigation, layout, GUI draw data) and one render, both
# the skipped unchanged one and a full draw.
tamrok_add_bench(ui_options SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_bench.cpp LIBS tamrok_ui)
