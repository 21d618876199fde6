# Read by CTest when it starts (a TEST_INCLUDE_FILES script per test program): turns a
# program's case list into test entries.
#
# Starting a sanitizer process costs about as much as a cheap case, so the cases of one suite
# share one entry, "<Suite>.*", and suites of a single case share entries of up to eight such
# suites, named by them, "<Suite>.*:<Suite>.*:..." (they were a third of all entries, each
# paying a start of its own); a failure still names its case in Google Test's output. An entry
# is named for what it runs: a suite whose long cases have entries of their own appears as
# "<Suite>.* (N cases; M long ones apart)" or, down to one case, as "<Suite>.<case>". The
# cases named in tests/long_cases.txt (the windowed runs that take tens of seconds) each get an
# entry of their own, with their seconds as COST so that CTest starts them first and they do not
# form the tail of the run.
#
# tamrok_test_entries(<program> <case list> <long-cases file> <prefix> <timeout> <serial>
#                     <working folder> <environment>)
function(tamrok_test_entries exe list long_file prefix timeout serial workdir env)
  if(NOT EXISTS "${list}")
    get_filename_component(program "${exe}" NAME)
    add_test("${prefix}${program}_NOT_BUILT" "${program}_NOT_BUILT")
    return()
  endif()
  file(READ "${list}" text)
  # Type and value parameters follow the names as "  # ..." comments; they hold any character.
  string(REGEX REPLACE "  #[^\n]*" "" text "${text}")
  string(REPLACE ";" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(long_names "")
  if(EXISTS "${long_file}")
    file(STRINGS "${long_file}" long_lines REGEX "^[^#]")
    foreach(line ${long_lines})
      if(line MATCHES "^([^ \t]+)[ \t]+([0-9]+)")
        list(APPEND long_names "${CMAKE_MATCH_1}")
        set("long_cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()

  # A shared entry runs a whole suite: three times the time one case may take.
  math(EXPR suite_timeout "${timeout} * 3")
  set(common SKIP_RETURN_CODE 77 WORKING_DIRECTORY "${workdir}")
  if(NOT env STREQUAL "")
    list(APPEND common ENVIRONMENT "${env}")
  endif()
  if(serial)
    list(APPEND common RUN_SERIAL TRUE)
  endif()

  set(suites "")
  set(suite "")
  set(singles "")
  set(single_suites "")
  foreach(line ${lines})
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set("cases_${suite}" "")
    elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([^ ]+)$")
      list(APPEND "cases_${suite}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  # Two files of one program may each keep a case of the same name to themselves (in an
  # anonymous namespace): one entry runs both, its filter matching each.
  list(REMOVE_DUPLICATES suites)
  foreach(suite ${suites})
    list(REMOVE_DUPLICATES "cases_${suite}")
  endforeach()

  foreach(suite ${suites})
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    set(shared "")
    set(alone "")
    foreach(case ${cases_${suite}})
      if(case MATCHES "^DISABLED_")
        continue()
      endif()
      list(FIND long_names "${suite}.${case}" at)
      if(at EQUAL -1)
        list(APPEND shared "${case}")
      else()
        list(APPEND alone "${case}")
      endif()
    endforeach()
    foreach(case ${alone})
      set(name "${prefix}${suite}.${case}")
      add_test("${name}" "${exe}" "--gtest_filter=${suite}.${case}")
      set_tests_properties("${name}" PROPERTIES ${common} TIMEOUT "${timeout}"
                           COST "${long_cost_${suite}.${case}}")
    endforeach()
    list(LENGTH shared count)
    if(count EQUAL 0)
      continue()
    elseif(count EQUAL 1)
      # Named for the one case it runs where the suite's long cases have entries of their own,
      # so that no entry's name claims a suite whose other cases it leaves out.
      list(APPEND singles "${suite}.${shared}")
      if(alone STREQUAL "")
        list(APPEND single_suites "${suite}.*")
      else()
        list(APPEND single_suites "${suite}.${shared}")
      endif()
      list(LENGTH singles waiting)
      if(waiting EQUAL 8)
        _tamrok_single_cases_entry()
      endif()
      continue()
    else()
      # "<Suite>.*", or where the suite's long cases run in entries of their own, a name that
      # says so: "<Suite>.* (3 cases; 8 long ones apart)".
      set(name "${prefix}${suite}.*")
      set(filter "${suite}.*")
      if(NOT alone STREQUAL "")
        list(LENGTH alone apart)
        set(long_ones "long ones")
        if(apart EQUAL 1)
          set(long_ones "long one")
        endif()
        set(name "${name} (${count} cases; ${apart} ${long_ones} apart)")
        list(TRANSFORM alone PREPEND "${suite}.")
        string(JOIN ":" excluded ${alone})
        string(APPEND filter "-${excluded}")
      endif()
    endif()
    add_test("${name}" "${exe}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES ${common} TIMEOUT "${suite_timeout}" COST "${count}")
  endforeach()
  if(NOT singles STREQUAL "")
    _tamrok_single_cases_entry()
  endif()
endfunction()

# One entry for the cases gathered in `singles` (their suites in `single_suites`) of
# tamrok_test_entries' scope, which it empties.
macro(_tamrok_single_cases_entry)
  string(JOIN ":" filter ${singles})
  string(JOIN ":" name ${single_suites})
  list(LENGTH singles count)
  set(name "${prefix}${name}")
  add_test("${name}" "${exe}" "--gtest_filter=${filter}")
  set(entry_timeout "${timeout}")
  if(count GREATER 1)
    set(entry_timeout "${suite_timeout}")
  endif()
  set_tests_properties("${name}" PROPERTIES ${common} TIMEOUT "${entry_timeout}" COST "${count}")
  set(singles "")
  set(single_suites "")
endmacro()
