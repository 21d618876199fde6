# ROM intake: reading, classification and packed ROMs, the stored copy, asset patch packs and
# the loader.
tamrok_add_test(rom
  SOURCES rom_read_file_test.cpp rom_check_test.cpp rom_store_test.cpp rom_loader_test.cpp
          asset_pack_test.cpp rom_test_fixtures.cpp
  LIBS tamrok_app)
