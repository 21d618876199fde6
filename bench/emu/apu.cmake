# The sound unit: one frame's cost with all four channels on.
tamrok_add_bench(apu SOURCES ${CMAKE_CURRENT_LIST_DIR}/apu_bench.cpp LIBS tamrok_emu)
