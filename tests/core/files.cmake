# File services of the core: SHA-1, atomic writes, the data directory, PNG, derived-data cache.
tamrok_add_test(core_files
  SOURCES sha1_test.cpp atomic_file_test.cpp data_dir_test.cpp png_test.cpp
          derived_cache_test.cpp user_file_test.cpp
  LIBS tamrok_core)
