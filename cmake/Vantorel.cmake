# Project-wide helpers for targets of our own code.

# Sources compiled on their own, outside their target's groups (VANTOREL_UNITY): their file-local
# names clash with a neighbour's.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity_alone.txt VANTOREL_UNITY_ALONE REGEX "^[^#]")

function(vantorel_unity_alone)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    if(path IN_LIST VANTOREL_UNITY_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Warnings as errors for our code only; outside headers come in as SYSTEM.
function(vantorel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers
    # g++ 12 at -O3 reports impossible overlaps and overflows inside the standard library's own
    # copies (GCC bugs 105329 and 105651).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overflow>)
endfunction()

# vantorel_library(NAME [STATIC|SHARED|OBJECT] SOURCES ... [LIBS ...] [INCLUDES ...])
function(vantorel_library name)
  cmake_parse_arguments(A "STATIC;SHARED;OBJECT" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_OBJECT)
    set(kind OBJECT)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  vantorel_unity_alone(${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  vantorel_warnings(${name})
endfunction()

# vantorel_program(NAME SOURCES ... [LIBS ...])
function(vantorel_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  vantorel_unity_alone(${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  vantorel_warnings(${name})
endfunction()

# Test and benchmark code is compiled far more often than it finds a fault of its own: in a Debug
# tree it builds unoptimised and without the undefined-behaviour checks (together about half its
# compile time), under the address checks still. The code under test keeps the tree's optimisation
# and every check.
function(vantorel_light_debug name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0 -fno-sanitize=undefined>)
endfunction()

# vantorel_test(NAME LABEL label SOURCES ... [LIBS ...] [DISPLAY] [SERIAL] [THREADS] [TIMEOUT seconds]
#               [COST seconds])
# One GoogleTest program; ctest runs each of its test suites as one test carrying the label, so
# `ctest -L label` runs them and `ctest -R Suite` runs one suite.
# DISPLAY runs the program on a virtual X display of its own (tests/support/with_display), once
# for each of its tests.
# SERIAL runs each of its suites with no other test beside it: for sessions of separate processes
# whose checks follow the frames' real timing. TIMEOUT is a test's; a suite has its tests' sum.
# COST, about a suite's seconds on a loaded two-core machine, has ctest start a long suite among
# the first in a run that has no timings of its own yet, instead of leaving it running alone at the end.
# THREADS marks a program whose code runs on several threads: its suites also carry the label
# `threads`, and the target vantorel_thread_tests builds it, so that a ThreadSanitizer tree builds
# and runs just these.
add_custom_target(vantorel_thread_tests)
function(vantorel_test name)
  cmake_parse_arguments(A "DISPLAY;SERIAL;THREADS" "LABEL;TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  add_executable(${name} ${A_SOURCES})
  vantorel_unity_alone(${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  vantorel_warnings(${name})
  vantorel_light_debug(${name})
  # A test program starts once per suite. A position-independent sanitizer program spends a third
  # of its start on a million relative relocations; a fixed-address one has none.
  target_link_options(${name} PRIVATE -no-pie)
  target_compile_definitions(${name} PRIVATE
    VANTOREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VANTOREL_BIN_DIR="${VANTOREL_BIN_DIR}")
  set(emulator "")
  if(A_DISPLAY)
    set(emulator ${PROJECT_SOURCE_DIR}/tests/support/with_display)
  endif()
  set(labels ${A_LABEL})
  if(A_THREADS)
    add_dependencies(vantorel_thread_tests ${name})
    set(labels "${A_LABEL},threads")
  endif()
  set(serial FALSE)
  if(A_SERIAL)
    set(serial TRUE)
  endif()
  # One ctest test per test suite (cmake/gtest_suites.cmake), listed once the program is built.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D OUTPUT=${suites}
      -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D LABELS=${labels} -D TIMEOUT=${A_TIMEOUT}
      -D SERIAL=${serial} -D COST=${A_COST} -D EMULATOR=${emulator}
      -P ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  # A changed listing script relinks, which lists again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include} "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\nelse()\n"
    "  add_test([=[${name}_NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# vantorel_bench(NAME SOURCES ... [LIBS ...]): built with everything, never run as a test; in a
# sanitizer tree only on request, as its figures would mean nothing there and the test run's time
# is better spent on tests.
function(vantorel_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(VANTOREL_SANITIZE)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  vantorel_unity_alone(${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
  vantorel_warnings(${name})
  vantorel_light_debug(${name})
endfunction()

# vantorel_fuzz(NAME SOURCES ... [LIBS ...]): libFuzzer target, only in the clang configuration; its
# seed inputs lie in seeds/NAME beside its CMakeLists.txt.
function(vantorel_fuzz name)
  if(NOT VANTOREL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  # Every target starts from valid inputs of its own, kept beside its source: from an empty
  # corpus a reader's first checks refuse nearly everything and the fuzzer never gets past them.
  file(GLOB seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name}/*)
  if(NOT seeds)
    message(FATAL_ERROR "fuzz target ${name} has no seeds in ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name}")
  endif()
  add_executable(${name} ${A_SOURCES})
  vantorel_unity_alone(${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # One target builds them all, so that scripts/fuzz need not build the rest of the tree.
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()

# vantorel_embed(OUTPUT file.cpp HEADER include/path.h NAMESPACE ns FUNCTION name FILES ...):
# writes a source whose function returns the files' bytes (see embed_files.cmake), and
# rewrites it whenever one of the files changes.
function(vantorel_embed)
  cmake_parse_arguments(A "" "OUTPUT;HEADER;NAMESPACE;FUNCTION" "FILES" ${ARGN})
  string(REPLACE ";" "|" joined "${A_FILES}")
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${A_OUTPUT} -DHEADER=${A_HEADER} -DNAMESPACE=${A_NAMESPACE}
      -DFUNCTION=${A_FUNCTION} "-DFILES=${joined}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${A_FILES} ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    COMMENT "Embedding ${A_FUNCTION}"
    VERBATIM)
endfunction()
