# The settings file and the session debug log's hot path.
tamrok_add_bench(settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp LIBS tamrok_core)
