# Resource archives: the zip container with its stamp and sidecar, the build steps, currency and
# rebuild; and mods.
tamrok_add_test(archives
  SOURCES tmz_test.cpp resource_build_test.cpp archive_currency_test.cpp mods_test.cpp
  LIBS tamrok_app)
