# The ROM selection screen (picture, pixel font, behaviour, window) and the splash.
tamrok_add_test(rom_screen_picture
  SOURCES rom_screen_picture_test.cpp pixel_font_test.cpp
  LIBS tamrok_app)
tamrok_add_test(rom_screen
  SOURCES rom_screen_test.cpp rom_test_fixtures.cpp
  LIBS tamrok_app)
tamrok_add_test(splash
  SOURCES splash_test.cpp
  LIBS tamrok_app tamrok_ui SERIAL)
