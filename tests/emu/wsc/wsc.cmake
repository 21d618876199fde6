# The machine core: memory map, ports, DMA, timing, interrupts, natives, and whole cartridge runs.
tamrok_add_test(wsc
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/wsc_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wsc_ports_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wsc_timing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wsc_natives_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../wsc_cartridge_test.cpp
  LIBS tamrok_emu
  CARTRIDGES wsc_irq_soak wsc_bench_busy)
