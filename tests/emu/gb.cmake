# The Game Boy processor and sound unit keep their tests in a folder of their own.
add_subdirectory(gb)
