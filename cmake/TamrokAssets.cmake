# Assets generated at build time by the project's own tools: the ROM screen's pixel font (from GNU
# Unifont) and the logo pictures. Each function builds its tool for the host, runs it through
# add_custom_command and hands back the path of the generated .cpp in the build folder; the
# caller compiles it into a target of the same folder.

set(TAMROK_UNIFONT_HEX "/usr/share/unifont/unifont_jp.hex" CACHE FILEPATH
    "GNU Unifont's unifont_jp.hex, the source of the ROM screen's pixel font")

# A generator program: never sanitised (it only runs during the build, and runs faster so).
function(_tamrok_asset_tool target)
  add_executable(${target} ${ARGN})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tools")
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
  target_link_options(${target} PRIVATE -fno-sanitize=all)
endfunction()

# tamrok_generated_pixel_font(<out-var>): the glyph tables of app/rom/pixel_font.h.
function(tamrok_generated_pixel_font out_var)
  if(NOT EXISTS "${TAMROK_UNIFONT_HEX}")
    message(FATAL_ERROR "GNU Unifont not found at ${TAMROK_UNIFONT_HEX}: install the Debian "
                        "package unifont (tools/setup.sh does) or set TAMROK_UNIFONT_HEX to "
                        "Unifont's unifont_jp.hex")
  endif()
  if(NOT TARGET tamrok_pixel_font_gen)
    _tamrok_asset_tool(tamrok_pixel_font_gen "${PROJECT_SOURCE_DIR}/tools/pixel_font/pixel_font_gen.cpp")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/generated/pixel_font_data.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
    COMMAND tamrok_pixel_font_gen "${TAMROK_UNIFONT_HEX}" "${out}"
    DEPENDS tamrok_pixel_font_gen "${TAMROK_UNIFONT_HEX}"
    COMMENT "Generating the ROM screen's pixel font from ${TAMROK_UNIFONT_HEX}"
    VERBATIM)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# tamrok_generated_logo(<out-var>): the two logo PNGs of app/shell/splash_logo_data.h. The pictures
# are also left in <build>/generated for a look.
function(tamrok_generated_logo out_var)
  if(NOT TARGET tamrok_logo_gen)
    _tamrok_asset_tool(tamrok_logo_gen "${PROJECT_SOURCE_DIR}/tools/logo/logo_gen.cpp")
    target_link_libraries(tamrok_logo_gen PRIVATE ZLIB::ZLIB)
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(out "${dir}/logo_data.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND tamrok_logo_gen "${out}" "${dir}"
    DEPENDS tamrok_logo_gen
    COMMENT "Drawing the logo pictures"
    VERBATIM)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# tamrok_generated_button_icons(<out-var>): the button icon sheet and its index of
# ui/button_icon_sheet.h. The picture and the index are also left in <build>/generated for a look.
function(tamrok_generated_button_icons out_var)
  if(NOT TARGET tamrok_button_icons_gen)
    _tamrok_asset_tool(tamrok_button_icons_gen "${PROJECT_SOURCE_DIR}/tools/button_icons/button_icons_gen.cpp")
    target_link_libraries(tamrok_button_icons_gen PRIVATE ZLIB::ZLIB)
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(out "${dir}/button_icon_sheet_data.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND tamrok_button_icons_gen "${out}" "${dir}"
    DEPENDS tamrok_button_icons_gen
    COMMENT "Drawing the button icon sheet"
    VERBATIM)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

option(TAMROK_WORLD_CARD_PICTURES
       "Leave the world cards' whole canvases as PNG files in <build>/generated for a look" OFF)

# tamrok_generated_world_cards(<out-var>): the world cards' lettering of
# game/ui/compositor/world_card_art.h, drawn from GNU Unifont and the English titles of the host
# text table. With TAMROK_WORLD_CARD_PICTURES the whole canvases are also left in
# <build>/generated for a look; nothing in the build reads them, and encoding the 32 canvases
# (16 of them 1792x1152) took about a third of the generator's time at every fresh build.
function(tamrok_generated_world_cards out_var)
  if(NOT TARGET tamrok_world_card_gen)
    _tamrok_asset_tool(tamrok_world_card_gen "${PROJECT_SOURCE_DIR}/tools/world_cards/world_card_gen.cpp")
    target_link_libraries(tamrok_world_card_gen PRIVATE ZLIB::ZLIB)
  endif()
  set(texts "${PROJECT_SOURCE_DIR}/src/engine/game/text/host_texts.cpp")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(out "${dir}/world_card_art_data.cpp")
  set(pictures "")
  if(TAMROK_WORLD_CARD_PICTURES)
    set(pictures "${dir}")
  endif()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND tamrok_world_card_gen "${TAMROK_UNIFONT_HEX}" "${texts}" "${out}" ${pictures}
    DEPENDS tamrok_world_card_gen "${TAMROK_UNIFONT_HEX}" "${texts}"
    COMMENT "Drawing the world cards' lettering"
    VERBATIM)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
