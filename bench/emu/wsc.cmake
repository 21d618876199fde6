# The machine core running a busy cartridge frame by frame.
tamrok_add_bench(wsc SOURCES ${CMAKE_CURRENT_LIST_DIR}/wsc_bench.cpp LIBS tamrok_emu)
add_dependencies(bench_wsc cartridge_wsc_bench_busy)
