# The committed Windows icon is what the icon tool draws from the logo painter today.
# cmake -DTOOL=<tavrine-windows-icon> -DCOMMITTED=<tavrine.ico> -DFRESH=<scratch .ico> -P check_icon.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND "${TOOL}" "${FRESH}" RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed (${_result})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}" "${FRESH}" RESULT_VARIABLE _different)
if(_different)
    message(FATAL_ERROR "${COMMITTED} is not what the logo painter draws now; make it again with "
                        "tavrine-windows-icon ${COMMITTED}")
endif()
message(STATUS "${COMMITTED} matches the logo painter")
