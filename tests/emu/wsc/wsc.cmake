# The machine core: memory map, ports, DMA, timing, interrupts, natives, and whole cartridge runs.
tamrok_add_test(wsc
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/wsc_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wsc_ports_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wsc_timing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wsc_natives_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wsc_run_steps_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../wsc_cartridge_test.cpp
  # tamrok_game_data: the soak sizes its battery RAM from the footer, as the program does.
  LIBS tamrok_emu_checked tamrok_game_data
  CARTRIDGES wsc_irq_soak wsc_bench_busy v30mz_bench_mix apu_channels apu_voice display_raster demo
             wsc_self_modify wsc_repeat_strings wsc_interrupt_window)
