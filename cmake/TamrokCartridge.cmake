# Test cartridges are written in NASM and assembled into WonderSwan cartridge images at build time.
find_program(NASM_EXECUTABLE nasm REQUIRED)
set(TAMROK_CARTRIDGE_DIR "${CMAKE_BINARY_DIR}/cartridges" CACHE INTERNAL "")

# tamrok_add_cartridge(<name> <source.asm>): assembles <source.asm> into
# ${TAMROK_CARTRIDGE_DIR}/<name>.wsc and adds the target cartridge_<name>.
function(tamrok_add_cartridge name source)
  get_filename_component(src "${source}" ABSOLUTE)
  get_filename_component(src_dir "${src}" DIRECTORY)
  set(out "${TAMROK_CARTRIDGE_DIR}/${name}.wsc")
  file(GLOB_RECURSE includes CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/cartridges/*.inc")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TAMROK_CARTRIDGE_DIR}"
    COMMAND ${NASM_EXECUTABLE} -f bin -w+all -I "${src_dir}/" -I "${CMAKE_SOURCE_DIR}/tests/cartridges/"
            -o "${out}" "${src}"
    DEPENDS "${src}" ${includes}
    COMMENT "Assembling cartridge ${name}"
    VERBATIM)
  add_custom_target(cartridge_${name} DEPENDS "${out}")
  set_property(GLOBAL APPEND PROPERTY TAMROK_CARTRIDGES cartridge_${name})
endfunction()
