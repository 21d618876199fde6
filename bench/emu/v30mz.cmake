# The V30MZ interpreter on its instruction mix, on a flat bus and inside the machine.
tamrok_add_bench(v30mz SOURCES ${CMAKE_CURRENT_LIST_DIR}/v30mz_bench.cpp LIBS tamrok_emu)
add_dependencies(bench_v30mz cartridge_v30mz_bench_mix)
