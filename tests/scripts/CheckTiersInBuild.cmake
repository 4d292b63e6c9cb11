# The build itself keeps the tiers: each target named in CASES is a source file that includes a
# header its library may not use, built with that library's links, and must fail for that header
# alone; CONTROL includes the same headers from the program and must build.
# cmake -DBUILD=<build folder> -DCONTROL=<target> "-DCASES=target=header;..." -P CheckTiersInBuild.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${CONTROL}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the program could not include every tier:\n${output}")
endif()
foreach(case IN LISTS CASES)
    string(REPLACE "=" ";" parts "${case}")
    list(GET parts 0 target)
    list(GET parts 1 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
                    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
    if(NOT failed)
        message(FATAL_ERROR "${target} built: its include of ${header} went through")
    endif()
    # GCC's words for a header not found, and clang's.
    string(FIND "${output}" "${header}: No such file or directory" gcc)
    string(FIND "${output}" "'${header}' file not found" clang)
    if(gcc EQUAL -1 AND clang EQUAL -1)
        message(FATAL_ERROR "${target} failed, but not for ${header}:\n${output}")
    endif()
    message(STATUS "${target}: ${header} is out of its reach")
endforeach()
