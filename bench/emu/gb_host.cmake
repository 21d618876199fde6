# The Game Boy sound host: one handheld frame of a dual frame, and offline song rendering.
tamrok_add_bench(gb_host SOURCES ${CMAKE_CURRENT_LIST_DIR}/gb_host_bench.cpp LIBS tamrok_emu_gb)
