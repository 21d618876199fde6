# The enhanced music's engines: the shared reverb over one handheld frame, and a synthesizer
# pool from construction to ready with Debian's TimGM6mb soundfont; the enhanced-audio thread
# and fast-forwarded sound.
tamrok_add_bench(music
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/music_thread_bench.cpp
  LIBS tamrok_app_music)
# Following the game's sound driver: the observer's snapshot and the effects-mask provider.
tamrok_add_bench(music_driver SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_driver_bench.cpp
  LIBS tamrok_app_music_driver)
# The soundfont renderer: a frame of song 142 and of song 138, and construction to a ready pool.
tamrok_add_bench(music_renderer SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_renderer_bench.cpp
  LIBS tamrok_app_music)
# The Game Boy music's conversions at load and its song maps' lookups.
tamrok_add_bench(music_gb SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_gb_bench.cpp
  LIBS tamrok_app_music_gb)
# The Game Boy music player's frame and load on the Game Boy test driver, which the tests
# assemble (so only in a build with the tests).
if(TARGET gb_code_sound_driver)
  tamrok_add_bench(music_gb_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_gb_player_bench.cpp
    LIBS tamrok_app_music_gb)
  add_dependencies(bench_music_gb_player gb_code_sound_driver)
  target_compile_definitions(bench_music_gb_player PRIVATE
    TAMROK_GB_CODE_DIR="${CMAKE_BINARY_DIR}/tests/emu/gb/code")
endif()
