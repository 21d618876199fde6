# The shell's frame: the fixed game step and its catch-up, the display pacing and one game step
# on the demo cartridge.
tamrok_add_test(app_frame
  SOURCES frame_loop_test.cpp pacing_test.cpp game_frame_test.cpp
  LIBS tamrok_app
  CARTRIDGES demo)
# The program as a process: start-up errors, and whole runs of the demo cartridge on both
# renderers (these need a display: CI runs ctest under xvfb-run).
tamrok_add_test(app_program
  SOURCES startup_test.cpp end_to_end_test.cpp startup_runner.cpp
  LIBS tamrok_core
  CARTRIDGES demo)
target_compile_definitions(test_app_program PRIVATE TAMROK_BINARY="$<TARGET_FILE:tamrok>")
add_dependencies(test_app_program tamrok)
