# The V30MZ interpreter: instruction cases from NASM cartridges, flags against the host CPU,
# the cycle model, interrupts and exceptions.
tamrok_add_test(emu_v30mz
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_arith_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_flow_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_host_flags_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_system_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_timing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_divider_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_decode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/v30mz_decoded_test.cpp
  LIBS tamrok_emu_checked
  CARTRIDGES v30mz_arith v30mz_flow v30mz_bench_mix)
