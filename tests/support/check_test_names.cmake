# Fails when CTest lists a test whose parameter GoogleTest could only print as raw bytes
# ("N-byte object <...>"): such names hold pointer bytes, change from run to run and defeat
# --rerun-failed and comparing two runs. Every parameterised suite gives its case type a PrintTo.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${CTEST}" --test-dir "${BUILD_DIR}" -N
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${rc})")
endif()
string(REGEX MATCHALL "[^\n]*byte object[^\n]*" unreadable "${listing}")
set(offending "")
foreach(line IN LISTS unreadable)
  # "  Test  #66: Instance/Suite.Test/Case  # GetParam() = 72-byte object <...>"
  string(REGEX REPLACE "  # GetParam.*" "" name "${line}")
  list(APPEND offending "${name}")
endforeach()
if(offending)
  list(LENGTH offending count)
  list(JOIN offending "\n" shown)
  message(FATAL_ERROR "${count} test name(s) print their parameter as bytes; give the case "
                      "type a PrintTo:\n${shown}")
endif()
message(STATUS "Test names readable")
