# Machine snapshots (run, rewind, run again; move a game into another machine), the raster hash
# and its per-frame log, and the second picture with its held picture and presentation copies.
tamrok_add_test(emu_snapshot
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster_hash_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/second_picture_test.cpp
  LIBS tamrok_emu
  CARTRIDGES demo)
