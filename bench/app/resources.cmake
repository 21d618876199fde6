# The game's resources at start: the resource stage on a 4 MiB cartridge with every map.
tamrok_add_bench(resources SOURCES ${CMAKE_CURRENT_LIST_DIR}/resources_bench.cpp
                 LIBS tamrok_app)
