# The title logo and world-card overlays on SDL's software renderer: observing a steady title,
# uploading one band of the logo, and each overlay's draw (the CPU's share).
tamrok_add_bench(app_overlays SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlays_bench.cpp
  LIBS tamrok_app)
