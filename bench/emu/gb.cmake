# The Game Boy sound unit over one handheld frame, typical and worst case, and the Game Boy
# processor's speed against the real chip's 4,194,304 T-cycles a second.
tamrok_add_bench(gb SOURCES ${CMAKE_CURRENT_LIST_DIR}/gb_bench.cpp LIBS tamrok_emu_gb)
