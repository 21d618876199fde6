# File services of the core: SHA-1 of a ROM-sized buffer, PNG decode and encode of indexed art.
tamrok_add_bench(core_files SOURCES files_bench.cpp LIBS tamrok_core)
