# The digest of every cartridge run in the machine's set-ups, compared by hand before and after a
# change made for speed (emu_digest.cpp says how).
add_executable(emu_digest ${CMAKE_CURRENT_LIST_DIR}/emu_digest.cpp)
target_link_libraries(emu_digest PRIVATE tamrok_emu tamrok_warnings)
target_include_directories(emu_digest PRIVATE ${PROJECT_SOURCE_DIR}/tests)  # support/
