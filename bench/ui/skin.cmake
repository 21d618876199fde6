# The options skin: building the 1536² atlas and its silhouette, and measuring text with tokens.
tamrok_add_bench(ui_skin SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_bench.cpp LIBS tamrok_ui)
