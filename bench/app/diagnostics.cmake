# What the diagnostic logs cost while they are on: a frame timing row, a scene audit row (with
# the handheld's layer planes walked) and the live picture hash of a window-sized picture.
tamrok_add_bench(diagnostics SOURCES ${CMAKE_CURRENT_LIST_DIR}/diagnostics_bench.cpp LIBS tamrok_app)
