# Run after a GoogleTest program is built: writes OUTPUT, the program's ctest tests. Each test
# suite is one ctest test whose tests share one process, which starts once instead of once per
# test: the sanitizer tree's start costs more than most tests. A program on a virtual display
# (EMULATOR) keeps a process per test: the toolkits keep process-wide state (the display
# connection, the script engines' heaps) that no test can reset, and its tests take seconds.
# Inputs: PROGRAM, OUTPUT, WORKING_DIRECTORY, LABELS (comma-separated), TIMEOUT (a test's), SERIAL,
# COST (a suite's), EMULATOR.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" LABELS "${LABELS}")

execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# A suite line starts in the first column and ends in a dot, a test line is indented; either can
# carry a comment (a typed suite's type, a test's parameter).
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  ([^ #]+)" AND suite)
    list(APPEND tests "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

set(entries)
if(EMULATOR)
  set(entries ${tests})
  foreach(test IN LISTS tests)
    set(count_${test} 1)
  endforeach()
else()
  foreach(test IN LISTS tests)
    string(REGEX REPLACE "\\.[^.]*$" "" entry "${test}")
    if(NOT entry IN_LIST entries)
      list(APPEND entries ${entry})
      set(count_${entry} 0)
    endif()
    math(EXPR count_${entry} "${count_${entry}} + 1")
  endforeach()
endif()

set(script "")
foreach(entry IN LISTS entries)
  # Each test keeps its own time: a suite's limit is its tests' together, up to half an hour.
  math(EXPR limit "${TIMEOUT} * ${count_${entry}}")
  if(limit GREATER 1800)
    set(limit 1800)
  endif()
  set(filter ${entry})
  if(NOT EMULATOR)
    set(filter "${entry}.*")
  endif()
  string(APPEND script
    "add_test([=[${entry}]=] ${EMULATOR} [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([=[${entry}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " LABELS [==[${LABELS}]==] TIMEOUT ${limit} RUN_SERIAL ${SERIAL} COST ${COST})\n")
endforeach()
file(WRITE ${OUTPUT} "${script}")
