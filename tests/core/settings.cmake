# Settings registry, settings file, settings table (with docs/CONFIG.md), session debug log,
# start-up timing.
tamrok_add_test(config SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_test.cpp)
tamrok_add_test(settings_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp)
tamrok_add_test(settings_table
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_table_test.cpp
          ${CMAKE_SOURCE_DIR}/tools/config_doc/config_doc.cpp)
target_include_directories(${tamrok_test_target} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
tamrok_add_test(debug_log SOURCES ${CMAKE_CURRENT_LIST_DIR}/debug_log_test.cpp)
tamrok_add_test(startup_timing SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_timing_test.cpp)
