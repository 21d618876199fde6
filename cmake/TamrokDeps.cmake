# Third-party libraries: Debian's packages, and SDL3 and Dear ImGui from the cache that
# tools/setup.sh prepares.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
find_package(Threads REQUIRED)

find_package(SDL3 CONFIG REQUIRED PATHS "${TAMROK_DEPS}/sdl3" NO_DEFAULT_PATH)

set(TAMROK_IMGUI_DIR "${TAMROK_DEPS}/imgui" CACHE PATH "Dear ImGui sources")
if(NOT EXISTS "${TAMROK_IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "Dear ImGui not found in ${TAMROK_IMGUI_DIR}: run tools/setup.sh")
endif()
# imgui_demo.cpp is left out: it holds only ImGui's demo windows, which nothing here opens.
add_library(tamrok_imgui STATIC
  ${TAMROK_IMGUI_DIR}/imgui.cpp
  ${TAMROK_IMGUI_DIR}/imgui_draw.cpp
  ${TAMROK_IMGUI_DIR}/imgui_tables.cpp
  ${TAMROK_IMGUI_DIR}/imgui_widgets.cpp
  ${TAMROK_IMGUI_DIR}/backends/imgui_impl_sdl3.cpp
  ${TAMROK_IMGUI_DIR}/backends/imgui_impl_sdlrenderer3.cpp
  ${TAMROK_IMGUI_DIR}/backends/imgui_impl_sdlgpu3.cpp)
target_include_directories(tamrok_imgui SYSTEM PUBLIC ${TAMROK_IMGUI_DIR} ${TAMROK_IMGUI_DIR}/backends)
target_link_libraries(tamrok_imgui PUBLIC SDL3::SDL3)
# Third-party sources compile file by file, as their authors build them.
set_target_properties(tamrok_imgui PROPERTIES EXCLUDE_FROM_ALL ON UNITY_BUILD OFF)
