# Runs the Windows packaging rules (cmake/Packaging.cmake) on Linux through the stand-alone
# project in package_dry_run/, then checks Tavrine-Windows.zip and the windeployqt call.
# cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch> -DCPACK=<cpack> -DGENERATOR=<generator>
#       -P package_windows_dry_run.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
set(_supplied "${WORK_DIR}/supplied")
file(MAKE_DIRECTORY "${_supplied}")

# The real client comes from outside the build; this one only has to exist.
set(_client_text "the client supplied for packaging\n")
file(WRITE "${_supplied}/usque.exe" "${_client_text}")
# Records how it was called and leaves one Qt library beside the program, as windeployqt would.
set(_deploy_log "${WORK_DIR}/windeployqt.log")
file(WRITE "${_supplied}/windeployqt" "#!/bin/sh
printf '%s\\n' \"$@\" >'${_deploy_log}'
for program; do :; done
: >\"\${program%/*}/Qt6Core.dll\"
")
file(CHMOD "${_supplied}/windeployqt" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(_build "${WORK_DIR}/build")
foreach(_step configure build)
    if(_step STREQUAL configure)
        set(_command "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/windows/package_dry_run" -B "${_build}" -G "${GENERATOR}"
            -DTAVRINE_PACKAGING_FILE=${SOURCE_DIR}/cmake/Packaging.cmake
            -DTAVRINE_USQUE_EXE=${_supplied}/usque.exe
            -DTAVRINE_WINDEPLOYQT=${_supplied}/windeployqt
            -DCMAKE_BUILD_TYPE=Release)
    else()
        set(_command "${CMAKE_COMMAND}" --build "${_build}")
    endif()
    execute_process(COMMAND ${_command} RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "The dry-run project failed to ${_step}:\n${_output}")
    endif()
endforeach()

set(BUILD_DIR "${_build}")
set(WORK_DIR "${WORK_DIR}/package")
set(PACKAGE Tavrine-Windows)
set(ARCHIVE_SUFFIX .zip)
set(EXPECTED bin/tavrine.exe bin/usque.exe bin/Qt6Core.dll)
include("${CMAKE_CURRENT_LIST_DIR}/check_package.cmake")

file(STRINGS "${_deploy_log}" _deploy_arguments)
set(_expected_arguments --release --qmldir "${SOURCE_DIR}/tests/windows/package_dry_run/src"
    --compiler-runtime --no-translations --force
    "${WORK_DIR}/_CPack_Packages/Linux/ZIP/Tavrine-Windows/bin/tavrine.exe")
if(NOT _deploy_arguments STREQUAL _expected_arguments)
    message(FATAL_ERROR "windeployqt was called with\n  ${_deploy_arguments}\nexpected\n  ${_expected_arguments}")
endif()

# The usque.exe in the package is the one supplied, not anything the build made.
file(ARCHIVE_EXTRACT INPUT "${WORK_DIR}/Tavrine-Windows.zip" DESTINATION "${WORK_DIR}/unpacked")
file(READ "${WORK_DIR}/unpacked/Tavrine-Windows/bin/usque.exe" _packaged_client)
if(NOT _packaged_client STREQUAL _client_text)
    message(FATAL_ERROR "bin/usque.exe in the package is not the supplied TAVRINE_USQUE_EXE")
endif()
message(STATUS "windeployqt: ${_deploy_arguments}")
