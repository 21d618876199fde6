# The touch controls: drawing their art (once per renderer), a layout (every event and frame)
# and a finger's way through the rules (every touch event).
tamrok_add_bench(touch SOURCES ${CMAKE_CURRENT_LIST_DIR}/touch_bench.cpp LIBS tamrok_ui)
