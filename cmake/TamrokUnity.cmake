# Unity batches without name clashes.
#
# A unity build compiles several source files as one translation unit, so a file that keeps a
# name to itself (a constant or helper in an anonymous namespace, a static function, a name a
# using-declaration brings in) cannot share a batch with a file that declares the same name, or
# includes a header that does; nor can a file that leaves a macro behind for the files after
# it, and a using-directive meets only the same directive. CMake's own batches take the files in
# order, so a file added anywhere would shift every batch after it and pair files that never met
# before. Instead,
# tamrok_unity_batches() reads the names each file and the project headers it includes declare
# at the start of a line (the project's layout: namespace members are not indented) and packs
# the files first-fit into batches where no file's own names meet another's names. A file's own
# names are those its headers do not declare (what a header declares, the file defines for the
# whole program). The reading errs on the safe side: a name declared in a named namespace counts
# too, and a file with a #define or a declaration it cannot read at the start of a line is
# compiled on its own. A file with using-directives shares a batch only with files that state the
# same ones.
#
# A file the reading misjudges is kept out of every batch with the source property
# SKIP_UNITY_BUILD_INCLUDE, set beside its target.

# Reads `file`: the names it declares at the start of a line into `out_names`, the project
# headers it includes (#include "...", found beside it, under src/engine or under tests) into
# `out_includes`, the names its using-declarations bring in into `out_imports` (as
# "<name>@<qualified name>"), and into
# `out_alone` whether it leaves a macro behind (its using-directives in `_tamrok_unity_directives`).
function(_tamrok_unity_read file out_names out_includes out_imports out_alone)
  set(names "")
  set(classes "")
  set(imports "")
  set(includes "")
  set(directives "")
  set(alone FALSE)
  get_filename_component(here "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[A-Za-z#[]")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"")
      foreach(root "${here}" "${PROJECT_SOURCE_DIR}/src/engine" "${PROJECT_SOURCE_DIR}/tests")
        if(EXISTS "${root}/${CMAKE_MATCH_1}")
          get_filename_component(header "${root}/${CMAKE_MATCH_1}" ABSOLUTE)
          list(APPEND includes "${header}")
          break()
        endif()
      endforeach()
      continue()
    endif()
    if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
      list(APPEND names "${CMAKE_MATCH_1}")
      set(alone TRUE)
      continue()
    endif()
    if(line MATCHES "^using[ \t]+namespace[ \t]+([A-Za-z_0-9:]+)[ \t]*;")
      list(APPEND directives "${CMAKE_MATCH_1}")
      continue()
    endif()
    if(line MATCHES "^using[ \t]+namespace[ \t]")
      set(alone TRUE)
      continue()
    endif()
    string(REGEX REPLACE "^(\\[\\[[^]]*\\]\\][ \t]*)+" "" line "${line}")
    # A using-declaration brings the name into the namespace.
    if(line MATCHES "^using[ \t]+([A-Za-z_0-9:]*::([A-Za-z_][A-Za-z_0-9]*))[ \t]*;")
      list(APPEND imports "${CMAKE_MATCH_2}@${CMAKE_MATCH_1}")
      continue()
    endif()
    # Several names in one declaration ("constexpr int a = 1, b = 2;"): each one; a declaration
    # that goes on past its line is not read further, so its file is compiled on its own.
    if(line MATCHES "^[^({]*=[^{(]*,[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*=")
      if(line MATCHES ",[ \t]*$")
        set(alone TRUE)
      endif()
      string(REGEX MATCHALL ",[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*=" more "${line}")
      string(REGEX REPLACE "[, \t=]" "" more "${more}")
      list(APPEND names ${more})
    endif()
    if(line MATCHES "^(#|namespace[ \t]|template[ \t<]|extern[ \t]|friend[ \t]|return[ \t;])")
      continue()
    endif()
    # A Google Test case defines the class <Suite>_<Case>_Test: two files of one program may each
    # keep a case of the same name in an anonymous namespace, never in one batch.
    if(line MATCHES "^TEST(_F|_P)?[ \t]*\([ \t]*([A-Za-z_0-9]+)[ \t]*,[ \t]*([A-Za-z_0-9]+)[ \t]*\)")
      list(APPEND names "${CMAKE_MATCH_2}_${CMAKE_MATCH_3}_Test")
      continue()
    endif()
    if(line MATCHES "^(struct|class|union|enum)[ \t]+((class|struct)[ \t]+)?([A-Za-z_][A-Za-z_0-9]*)")
      set(type_name "${CMAKE_MATCH_4}")
      list(APPEND names "${type_name}")
      # A type defined here (not only declared) is this file's own even where a header declares
      # a type of that name: a source file defines its own types, not the headers' ones.
      if(NOT line MATCHES "^[^{:]*;")
        list(APPEND classes "${type_name}")
      endif()
      continue()
    endif()
    # The last word before the first bracket, '=' or ';': a function's, variable's or alias's
    # name, when a type precedes it (a line of one word is a macro such as TEST) and no '::'
    # does (a qualified name is defined elsewhere, once).
    if(NOT line MATCHES "^([^({=[;]*)")
      continue()
    endif()
    set(head "${CMAKE_MATCH_1}")
    if(NOT head MATCHES "([A-Za-z_0-9>&*][ \t&*]+)([A-Za-z_][A-Za-z_0-9]*)[ \t]*$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_2}")
    if(head MATCHES "::[ \t]*${name}[ \t]*$" OR name MATCHES "^(operator|const|override|noexcept)$")
      continue()
    endif()
    list(APPEND names "${name}")
    # So is a constant, a static variable or an alias it defines.
    if(line MATCHES "^(constexpr|const|static|using)[ \t]")
      list(APPEND classes "${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_DUPLICATES includes)
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_includes} "${includes}" PARENT_SCOPE)
  set(${out_imports} "${imports}" PARENT_SCOPE)
  set(${out_alone} ${alone} PARENT_SCOPE)
  set(_tamrok_unity_classes "${classes}" PARENT_SCOPE)
  list(REMOVE_DUPLICATES directives)
  list(SORT directives)
  set(_tamrok_unity_directives "${directives}" PARENT_SCOPE)
endfunction()

# The names the project headers `header` and all it includes declare, into `out`; remembered.
function(_tamrok_unity_header_names header out)
  string(MAKE_C_IDENTIFIER "${header}" key)
  get_property(known GLOBAL PROPERTY "TAMROK_UNITY_H_${key}" SET)
  if(known)
    get_property(names GLOBAL PROPERTY "TAMROK_UNITY_H_${key}")
    set(${out} "${names}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "TAMROK_UNITY_H_${key}" "")  # a header that includes itself
  _tamrok_unity_read("${header}" names includes imports alone)
  # Which headers declare each name: a type brought in by a using-declaration may share a batch
  # with the files that see its name only while one header declares that name.
  foreach(name IN LISTS names)
    set_property(GLOBAL APPEND PROPERTY "TAMROK_UNITY_D_${name}" "${header}")
  endforeach()
  list(TRANSFORM imports REPLACE "@.*" "")
  list(APPEND names ${imports})
  foreach(include IN LISTS includes)
    _tamrok_unity_header_names("${include}" more)
    list(APPEND names ${more})
  endforeach()
  list(REMOVE_DUPLICATES names)
  set_property(GLOBAL PROPERTY "TAMROK_UNITY_H_${key}" "${names}")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# For a source file: its own names into `out_own`, those of the headers it includes into
# `out_seen`, or "<alone>" as `out_own` for a file that is compiled on its own.
function(_tamrok_unity_names file out_own out_seen)
  string(MAKE_C_IDENTIFIER "${file}" key)
  get_property(known GLOBAL PROPERTY "TAMROK_UNITY_O_${key}" SET)
  if(NOT known)
    _tamrok_unity_read("${file}" own includes imports alone)
    set(defined_types "${_tamrok_unity_classes}")
    string(REPLACE ";" "," directives "${_tamrok_unity_directives}")
    set_property(GLOBAL PROPERTY "TAMROK_UNITY_U_${key}" "${directives}")
    if(alone)
      set(own "<alone>")
    endif()
    set(seen "")
    foreach(include IN LISTS includes)
      _tamrok_unity_header_names("${include}" more)
      list(APPEND seen ${more})
    endforeach()
    list(REMOVE_DUPLICATES seen)
    # A name its headers declare is defined here for the whole program, not kept to the file;
    # a type, constant, static variable or alias it defines stays its own.
    if(NOT own STREQUAL "<alone>" AND NOT own STREQUAL "" AND NOT seen STREQUAL "")
      list(REMOVE_ITEM own ${seen})
      list(APPEND own ${defined_types})
      list(REMOVE_DUPLICATES own)
    endif()
    if(NOT own STREQUAL "<alone>")
      list(APPEND own ${imports})
    endif()
    set_property(GLOBAL PROPERTY "TAMROK_UNITY_O_${key}" "${own}")
    set_property(GLOBAL PROPERTY "TAMROK_UNITY_S_${key}" "${seen}")
  endif()
  get_property(own GLOBAL PROPERTY "TAMROK_UNITY_O_${key}")
  get_property(seen GLOBAL PROPERTY "TAMROK_UNITY_S_${key}")
  get_property(directives GLOBAL PROPERTY "TAMROK_UNITY_U_${key}")
  set(_tamrok_unity_directives "${directives}" PARENT_SCOPE)
  set(${out_own} "${own}" PARENT_SCOPE)
  set(${out_seen} "${seen}" PARENT_SCOPE)
endfunction()

# The names of the list `names` that more than one header declares, into `out`.
function(_tamrok_unity_shared names out)
  set(shared "")
  foreach(name IN LISTS names)
    get_property(headers GLOBAL PROPERTY "TAMROK_UNITY_D_${name}")
    list(REMOVE_DUPLICATES headers)
    list(LENGTH headers count)
    if(NOT count EQUAL 1)
      list(APPEND shared "${name}")
    endif()
  endforeach()
  set(${out} "${shared}" PARENT_SCOPE)
endfunction()

# Whether a name of the list `names` is in the list `within`, into `out`. The names are
# matched fifty at a time (a regular expression has a bounded size).
function(_tamrok_unity_meet names within out)
  set(${out} FALSE PARENT_SCOPE)
  if(names STREQUAL "" OR within STREQUAL "")
    return()
  endif()
  list(LENGTH names count)
  set(first 0)
  while(first LESS count)
    list(SUBLIST names ${first} 50 part)
    string(REPLACE ";" "|" alternatives "${part}")
    if(";${within};" MATCHES ";(${alternatives});")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    math(EXPR first "${first} + 50")
  endwhile()
endfunction()

# Whether a namespace alias of the list `aliases` ("<alias>=<namespace>") names another namespace
# in the list `within`, into `out`: one alias may stand for one namespace only in a batch.
function(_tamrok_unity_aliases_clash aliases within out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(alias IN LISTS aliases)
    string(REGEX REPLACE "=.*" "" name "${alias}")
    foreach(other IN LISTS within)
      if(other MATCHES "^${name}=" AND NOT other STREQUAL alias)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# Packs the C++ sources of `target` into clash-free batches of at most `size` files.
function(_tamrok_unity_target target size)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(sources ${target} SOURCES)
  if(NOT unity OR NOT sources)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  set(batches 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
      continue()
    endif()
    set(path "${source}")
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${dir}/${path}")
    endif()
    if(NOT EXISTS "${path}")  # generated while building: compiled on its own
      continue()
    endif()
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUDE)
    if(skip)
      continue()
    endif()
    _tamrok_unity_names("${path}" own seen)
    if(own STREQUAL "<alone>")
      continue()
    endif()
    set(directives "${_tamrok_unity_directives}")
    # Its namespace aliases: the same short name may stand for different namespaces in two
    # files of one program.
    file(STRINGS "${path}" alias_lines REGEX "^namespace[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*=")
    set(aliases "")
    foreach(line IN LISTS alias_lines)
      if(line MATCHES "^namespace[ \t]+([A-Za-z_][A-Za-z_0-9]*)[ \t]*=[ \t]*([A-Za-z_0-9:]+)")
        list(APPEND aliases "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
      endif()
    endforeach()
    # Its using-declarations apart from the names it declares itself. Two files that bring in the
    # same type by the same qualified name may share a batch (the repeated using-declaration
    # names one entity), and so may a file that brings in a type its own headers declare and a
    # file whose headers declare that name, as long as a single header declares it (otherwise
    # the using-declaration could hide another type of that name from the other file's lookup).
    # A function or constant brought in stays the file's own name: another overload in scope
    # could change which one a call in the other file picks.
    set(plain "")
    set(imports "")
    set(types "")
    foreach(name IN LISTS own)
      if(name MATCHES "^([A-Za-z_0-9]+)@(.*)$")
        set(imported "${CMAKE_MATCH_1}")
        if(imported MATCHES "^[A-Z]" AND imported IN_LIST seen)
          list(APPEND types "${imported}")
        else()
          list(APPEND plain "${imported}")
        endif()
        list(APPEND imports "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
      else()
        list(APPEND plain "${name}")
      endif()
    endforeach()
    # A batch takes the file when none of the file's own names is declared by a file of the
    # batch or a header those include, and none of the batch's own names by the file's headers;
    # a type brought in meets the names the other files' headers declare only where more than
    # one header declares it, and one name brought in by two files must name the same thing in
    # both.
    set(chosen -1)
    set(index 0)
    while(index LESS batches)
      # A using-directive stays in force for the files after it (in their anonymous namespace
      # too, which the batch's files share), so only files that state the same directives meet.
      if(batch_${index}_count LESS size AND "${batch_${index}_directives}" STREQUAL "${directives}")
        _tamrok_unity_meet("${plain}" "${batch_${index}_own};${batch_${index}_types};${batch_${index}_seen}" clash)
        if(NOT clash)
          _tamrok_unity_meet("${types}" "${batch_${index}_own}" clash)
        endif()
        if(NOT clash)
          _tamrok_unity_shared("${types}" shared)
          _tamrok_unity_meet("${shared}" "${batch_${index}_seen}" clash)
        endif()
        if(NOT clash)
          _tamrok_unity_meet("${batch_${index}_own}" "${seen}" clash)
        endif()
        if(NOT clash)
          _tamrok_unity_shared("${batch_${index}_types}" shared)
          _tamrok_unity_meet("${shared}" "${seen}" clash)
        endif()
        if(NOT clash)
          _tamrok_unity_aliases_clash("${aliases}" "${batch_${index}_aliases}" clash)
        endif()
        if(NOT clash)
          _tamrok_unity_aliases_clash("${imports}" "${batch_${index}_imports}" clash)
        endif()
        if(NOT clash)
          set(chosen ${index})
          break()
        endif()
      endif()
      math(EXPR index "${index} + 1")
    endwhile()
    if(chosen EQUAL -1)
      set(chosen ${batches})
      math(EXPR batches "${batches} + 1")
      set(batch_${chosen}_count 0)
      set(batch_${chosen}_own "")
      set(batch_${chosen}_seen "")
      set(batch_${chosen}_aliases "")
      set(batch_${chosen}_types "")
      set(batch_${chosen}_imports "")
      set(batch_${chosen}_directives "${directives}")
    endif()
    math(EXPR batch_${chosen}_count "${batch_${chosen}_count} + 1")
    list(APPEND batch_${chosen}_own ${plain})
    list(APPEND batch_${chosen}_types ${types})
    list(APPEND batch_${chosen}_imports ${imports})
    list(APPEND batch_${chosen}_seen ${seen})
    list(REMOVE_DUPLICATES batch_${chosen}_seen)
    list(APPEND batch_${chosen}_aliases ${aliases})
    set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP "${target}_${chosen}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# tamrok_unity_batches(<folder> <size>): batches every unity-built target defined in <folder>
# and the folders below it. Called once, after every folder has been added.
function(tamrok_unity_batches folder size)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} TYPE)
    if(kind MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      _tamrok_unity_target(${target} ${size})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    tamrok_unity_batches("${subfolder}" ${size})
  endforeach()
endfunction()
