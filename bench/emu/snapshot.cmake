# Machine snapshots (take, restore, restore into another machine), the raster hash with and
# without layer capture, and a demo frame with the second picture drawn live or on demand.
tamrok_add_bench(snapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot_bench.cpp LIBS tamrok_emu)
add_dependencies(bench_snapshot cartridge_demo)
