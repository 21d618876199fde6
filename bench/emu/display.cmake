# The line renderer (a whole picture with both screens and 128 sprites, with and without layer
# capture, and a test cartridge's scene) and `framebuffer_rgb`.
tamrok_add_bench(display SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp LIBS tamrok_emu)
add_dependencies(bench_display cartridge_display_colour)
