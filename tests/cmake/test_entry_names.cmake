# Checks that every CTest entry made from a program's case list is named for exactly the cases
# it runs: a newcomer reading `ctest -N` finds each long run under its own name, and no entry
# claims a whole suite whose other cases run elsewhere.
#   cmake -DENTRIES=<cmake/TamrokTestEntries.cmake> -DWORK=<folder> -P test_entry_names.cmake
include("${ENTRIES}")

function(add_test name)
  set_property(GLOBAL APPEND PROPERTY recorded "${name} => ${ARGV2}")
endfunction()
function(set_tests_properties)
endfunction()

file(MAKE_DIRECTORY "${WORK}")
# Google Test's --gtest_list_tests layout: a suite line, then its cases indented.
file(WRITE "${WORK}/cases" "Whole.\n  Long\n  Short\nPair.\n  One\n  Two\nMixed.\n  LongA\n  LongB\n  Quick\n  Other\nSome.\n  LongC\n  A\n  B\nAlone.\n  Only\n")
file(WRITE "${WORK}/long" "Whole.Long 60\nMixed.LongA 40\nMixed.LongB 40\nSome.LongC 30\n")
tamrok_test_entries(prog "${WORK}/cases" "${WORK}/long" "" 300 FALSE "${WORK}" "")

set(expected
  "Whole.Long => --gtest_filter=Whole.Long"
  "Mixed.LongA => --gtest_filter=Mixed.LongA"
  "Mixed.LongB => --gtest_filter=Mixed.LongB"
  "Mixed.* (2 cases; 2 long ones apart) => --gtest_filter=Mixed.*-Mixed.LongA:Mixed.LongB"
  "Some.LongC => --gtest_filter=Some.LongC"
  "Some.* (2 cases; 1 long one apart) => --gtest_filter=Some.*-Some.LongC"
  "Pair.* => --gtest_filter=Pair.*"
  "Whole.Short:Alone.* => --gtest_filter=Whole.Short:Alone.Only")
get_property(recorded GLOBAL PROPERTY recorded)
list(SORT recorded)
list(SORT expected)
if(NOT recorded STREQUAL expected)
  string(REPLACE ";" "\n  " got "${recorded}")
  string(REPLACE ";" "\n  " want "${expected}")
  message(FATAL_ERROR "test entries are not named for what they run\nexpected:\n  ${want}\nsaw:\n  ${got}")
endif()
message(STATUS "every test entry is named for what it runs")
