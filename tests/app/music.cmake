# The enhanced music's engines keep their tests in a folder of their own.
add_subdirectory(music)
