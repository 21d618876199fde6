# Machine snapshots (run, rewind, run again; move a game into another machine), the raster hash
# and its per-frame log.
tamrok_add_test(emu_snapshot
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster_hash_test.cpp
  LIBS tamrok_emu_checked
  CARTRIDGES demo)
