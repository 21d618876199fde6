# Fragment shaders for the GPU renderer's custom render states, written once in GLSL and built
# with the program: glslang compiles each to SPIR-V (validated by spirv-val) and spirv-cross
# translates the SPIR-V to Metal source. The byte code is embedded as C++ arrays. DXIL needs
# Microsoft's compiler, which this build does not have: its arrays are empty and the renderer's
# shader-format choice skips them.
find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
find_program(SPIRV_VAL spirv-val REQUIRED)
find_program(SPIRV_CROSS spirv-cross REQUIRED)

set(_tamrok_shaders_dir "${CMAKE_CURRENT_LIST_DIR}")

# tamrok_embedded_shaders(<target> NAMESPACE <ns> HEADER <name.h> SHADERS <file.frag>...):
# compiles the shaders and adds a generated <name.h>/.cpp pair to <target>. For a shader
# `foo.frag` the header declares <ns>::foo_spirv, foo_msl and foo_dxil (std::span of bytes; the
# Metal text without a terminating zero, entry point "main0"; SPIR-V entry point "main").
function(tamrok_embedded_shaders target)
  cmake_parse_arguments(S "" "NAMESPACE;HEADER" "SHADERS" ${ARGN})
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/generated_shaders")
  set(blobs "")
  set(names "")
  foreach(source IN LISTS S_SHADERS)
    get_filename_component(abs "${source}" ABSOLUTE)
    get_filename_component(name "${source}" NAME_WE)
    set(spv "${gen}/${name}.spv")
    set(msl "${gen}/${name}.msl")
    add_custom_command(
      OUTPUT "${spv}" "${msl}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${gen}"
      COMMAND ${GLSLANG_VALIDATOR} -V --quiet -o "${spv}" "${abs}"
      COMMAND ${SPIRV_VAL} "${spv}"
      COMMAND ${SPIRV_CROSS} "${spv}" --msl --output "${msl}"
      DEPENDS "${abs}"
      COMMENT "Compiling shader ${name} (SPIR-V, validated; Metal source)"
      VERBATIM)
    list(APPEND blobs "${spv}" "${msl}")
    list(APPEND names "${name}")
  endforeach()
  get_filename_component(stem "${S_HEADER}" NAME_WE)
  set(header "${gen}/${S_HEADER}")
  set(cpp "${gen}/${stem}.cpp")
  add_custom_command(
    OUTPUT "${header}" "${cpp}"
    COMMAND ${CMAKE_COMMAND} "-DNAMES=${names}" "-DDIR=${gen}" "-DNAMESPACE=${S_NAMESPACE}"
            "-DHEADER=${header}" "-DINCLUDE=${S_HEADER}" "-DCPP=${cpp}" -P "${_tamrok_shaders_dir}/TamrokEmbedShaders.cmake"
    DEPENDS ${blobs} "${_tamrok_shaders_dir}/TamrokEmbedShaders.cmake"
    COMMENT "Embedding shaders ${names}"
    VERBATIM)
  target_sources(${target} PRIVATE "${header}" "${cpp}")
  target_include_directories(${target} PUBLIC "${gen}")
endfunction()
