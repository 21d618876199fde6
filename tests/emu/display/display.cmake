# The display: tiles in every mode, screens, windows, sprites, the underlay picture, layer
# capture, palettes and picture output, the overlay records, the PNG writer, the second picture
# with its held picture and presentation copies, the display standing alone on its view of a
# machine, and golden pictures of cartridges that draw known scenes (tests/emu/display/data;
# TAMROK_UPDATE_GOLDEN=1 rewrites them).
tamrok_add_test(emu_display
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/display_tiles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_screens_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_sprites_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_underlay_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_reference_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_png_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_cartridge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/second_picture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_view_test.cpp
  LIBS tamrok_emu_checked ZLIB::ZLIB
  CARTRIDGES display_mono display_colour display_raster demo)
