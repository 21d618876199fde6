# A field preview's cost per view: laying a map of the largest tileset, and a whole fixture
# preview with the party, the people and its two machine frames.
tamrok_add_bench(field_preview SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_preview_bench.cpp
                 LIBS tamrok_app)
