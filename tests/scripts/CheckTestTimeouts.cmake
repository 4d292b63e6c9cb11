# Every test CTest knows in the build folder BUILD carries a TIMEOUT of its own, the discovered
# GoogleTest cases included: plain ctest, as a package build runs it, sets no limit otherwise.
# cmake -DBUILD=<build folder> -P CheckTestTimeouts.cmake
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --show-only=json-v1 --test-dir ${BUILD}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ctest could not list the tests of ${BUILD}")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "no tests listed in ${BUILD}")
endif()
# A test holds a property once at most, so one positive limit per test means all have one.
# Reading each test's properties through string(JSON) takes seconds: only a miss is looked up.
string(REGEX MATCHALL "\"name\" : \"TIMEOUT\",[ \n]*\"value\" : [1-9]" limits "${listing}")
list(LENGTH limits limited)
if(limited EQUAL count)
    message(STATUS "all ${count} tests have a TIMEOUT")
    return()
endif()
math(EXPR last "${count} - 1")
set(without "")
foreach(index RANGE ${last})
    string(JSON test GET "${listing}" tests ${index})
    if(NOT test MATCHES "\"name\" : \"TIMEOUT\",[ \n]*\"value\" : [1-9]")
        string(JSON name GET "${test}" name)
        list(APPEND without ${name})
    endif()
endforeach()
list(LENGTH without missing)
list(JOIN without "\n  " names)
message(FATAL_ERROR "${missing} of ${count} tests have no time limit:\n  ${names}")
