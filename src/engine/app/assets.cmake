# Generated assets of the app layer: the ROM screen's pixel font and the logo pictures, compiled
# into tamrok_app_assets, which the app layer links. Included once, from the app layer's folder.
include_guard(GLOBAL)
include(TamrokAssets)

tamrok_generated_pixel_font(tamrok_pixel_font_source)
tamrok_generated_logo(tamrok_logo_source)
add_library(tamrok_app_assets STATIC "${tamrok_pixel_font_source}" "${tamrok_logo_source}")
target_include_directories(tamrok_app_assets PUBLIC "${PROJECT_SOURCE_DIR}/src/engine")
target_link_libraries(tamrok_app PUBLIC tamrok_app_assets)
