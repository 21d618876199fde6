# The enhanced music's engines: the shared reverb over one handheld frame, and a synthesizer
# pool from construction to ready with Debian's TimGM6mb soundfont.
tamrok_add_bench(music SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_bench.cpp LIBS tamrok_app_music)
