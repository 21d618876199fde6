# The sound unit: channels, noise, sweep, voice, the two output streams and their buffers, the
# ports, and cartridges that program it through the machine.
tamrok_add_test(emu_apu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apu_channels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apu_output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apu_ports_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apu_machine_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apu_lazy_test.cpp
  LIBS tamrok_emu_checked
  CARTRIDGES apu_channels apu_voice)
