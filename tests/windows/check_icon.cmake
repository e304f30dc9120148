# The committed Windows icon shows what the icon tool draws from the logo painter today.
# cmake -DTOOL=<tavrine-windows-icon> -DCOMMITTED=<tavrine.ico> -P check_icon.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND "${TOOL}" --check "${COMMITTED}" RESULT_VARIABLE _different)
if(NOT _different EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} is not what the logo painter draws now; make it again with "
                        "tavrine-windows-icon ${COMMITTED}")
endif()
message(STATUS "${COMMITTED} matches the logo painter")
