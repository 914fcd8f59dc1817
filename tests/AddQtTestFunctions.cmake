# Run after a QtTest binary is built: asks it for its test functions (-functions) and writes a
# CTest file with one test per function, so that a function added to a suite runs without a
# list to keep in step. Each test runs the binary for that one function under its own Xvfb.
#
# Input variables: TEST_BINARY, TEST_SUITE, WITH_XVFB, OUTPUT, PROPERTIES_FILE, which holds
# the properties of every test as CMake arguments, and NAMED_FILE, which lists the functions
# that have properties of their own, one a line: each must be a function of the suite.

cmake_policy(SET CMP0057 NEW)

# Listing needs no screen; Qt's minimal platform lets the QApplication start without one.
set(ENV{QT_QPA_PLATFORM} minimal)
execute_process(COMMAND ${TEST_BINARY} -functions
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_BINARY} -functions failed (${result}):\n${output}${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${output}")
if(NOT functions)
    message(FATAL_ERROR "${TEST_BINARY} -functions listed no test function:\n${output}")
endif()

# A property set for a function that is not there (renamed, misspelt) would be lost unseen.
file(STRINGS ${NAMED_FILE} named)
foreach(name ${named})
    if(NOT "${name}()" IN_LIST functions)
        message(FATAL_ERROR "pavona_qtest_properties names ${name}, which ${TEST_SUITE} lacks")
    endif()
endforeach()

file(READ ${PROPERTIES_FILE} properties)
set(content "# Written from the output of ${TEST_BINARY} -functions.\n")
foreach(function ${functions})
    string(REPLACE "()" "" function ${function})
    string(APPEND content
        "add_test([=[${TEST_SUITE}.${function}]=] [=[${WITH_XVFB}]=] [=[${TEST_BINARY}]=] "
        "[=[${function}]=])\n"
        "set_tests_properties([=[${TEST_SUITE}.${function}]=] PROPERTIES ${properties})\n")
endforeach()
file(WRITE ${OUTPUT} "${content}")
