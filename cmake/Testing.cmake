# add_wine_test(NAME name SOURCES ... [LIBS ...])
# One test executable per area, many cases inside; CTest runs it through Wine (the toolchain's
# cross-compiling emulator) with the test bed's display and prefix (dev/test-all.sh).
# Each test gets a scratch folder of its own as working directory; pictures and files a test
# wants to keep go to TEST_OUTPUT_DIR.
set(TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-output)
function(add_wine_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE project_options GTest::gtest GTest::gmock ${T_LIBS})
  # Emptied at every configure (the test command configures before each run): what a test left
  # in its scratch folder must not meet the next run.
  set(work ${CMAKE_BINARY_DIR}/test-work/${T_NAME})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work} ${TEST_OUTPUT_DIR})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no WORKING_DIRECTORY ${work})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TEST_OUTPUT_DIR=${TEST_OUTPUT_DIR};TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
