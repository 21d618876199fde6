# Build step of every test program (cmake -P, after linking): writes the program's case list
# (--gtest_list_tests) to LIST, where TamrokTestEntries.cmake reads it when CTest starts.
# Listing at build time runs in parallel with the rest of the build; listing when CTest starts
# would run one sanitizer process per program before the first test, one after the other.
#   -D EXE=<program> -D LIST=<file>
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE cases ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${cases}${errors}")
endif()
file(WRITE "${LIST}.new" "${cases}")
file(RENAME "${LIST}.new" "${LIST}")
