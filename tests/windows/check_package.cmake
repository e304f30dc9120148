# Makes the package with cpack, the way a release is made, and checks that it holds exactly
# the EXPECTED files (paths inside the package's folder); above all no tunnel client that is
# not expected, which could only be the stand-in.
# cmake -DCPACK=<cpack> -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DPACKAGE=<folder name>
#       -DARCHIVE_SUFFIX=<.tar.gz|.zip> -DEXPECTED=<file;...> -P check_package.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
    COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _output)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "cpack failed (${_result}):\n${_output}")
endif()

set(_archive "${WORK_DIR}/${PACKAGE}${ARCHIVE_SUFFIX}")
if(NOT EXISTS "${_archive}")
    file(GLOB _made "${WORK_DIR}/*")
    message(FATAL_ERROR "No ${_archive}; cpack made: ${_made}")
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar tf "${_archive}"
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _listing)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "Cannot list ${_archive}")
endif()
string(REPLACE "\n" ";" _entries "${_listing}")
list(FILTER _entries EXCLUDE REGEX "(^$|/$)") # folders
list(SORT _entries)

list(TRANSFORM EXPECTED PREPEND "${PACKAGE}/")
list(SORT EXPECTED)
foreach(_entry IN LISTS _entries)
    if(_entry MATCHES "usque" AND NOT _entry IN_LIST EXPECTED)
        message(FATAL_ERROR "The package holds ${_entry}: the stand-in tunnel client is never packaged")
    endif()
endforeach()
if(NOT _entries STREQUAL EXPECTED)
    string(REPLACE ";" "\n  " _got "${_entries}")
    string(REPLACE ";" "\n  " _want "${EXPECTED}")
    message(FATAL_ERROR "${PACKAGE}${ARCHIVE_SUFFIX} holds:\n  ${_got}\nexpected:\n  ${_want}")
endif()
message(STATUS "${PACKAGE}${ARCHIVE_SUFFIX}: ${_entries}")
