# The Game Boy processor, sound unit and sound host keep their list in the folder's CMakeLists.txt,
# which assembles their Game Boy code.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR} gb)
