# Runs the Windows packaging rules (cmake/Packaging.cmake) on Linux through the stand-alone
# project in package_dry_run/, then checks Tavrine-Windows.zip, the windeployqt call, the
# pinned hashes of usque.exe and wintun.dll, and the Windows resources (the application
# manifest above all) as windres compiles and mingw-w64 links them.
# cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch> -DCPACK=<cpack> -DGENERATOR=<generator>
#       -DWINDRES=<mingw windres> -DMINGW_CXX=<mingw g++> -DVERSION=<x.y.z> -DBUILD_NUMBER=<n>
#       -P package_windows_dry_run.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
set(_supplied "${WORK_DIR}/supplied")
file(MAKE_DIRECTORY "${_supplied}")

# The real client and Wintun come from outside the build; these only have to exist.
set(_client_text "the client supplied for packaging\n")
file(WRITE "${_supplied}/usque.exe" "${_client_text}")
file(WRITE "${_supplied}/wintun.dll" "the Wintun library supplied for packaging\n")
file(WRITE "${_supplied}/LICENSE.txt" "the Wintun licence\n")
file(SHA256 "${_supplied}/usque.exe" _client_hash)
file(SHA256 "${_supplied}/wintun.dll" _wintun_hash)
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
            -DTAVRINE_USQUE_SHA256=${_client_hash}
            -DTAVRINE_WINTUN_DLL=${_supplied}/wintun.dll
            -DTAVRINE_WINTUN_SHA256=${_wintun_hash}
            -DTAVRINE_WINTUN_LICENSE=${_supplied}/LICENSE.txt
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
set(EXPECTED bin/tavrine.exe bin/usque.exe bin/wintun.dll bin/Qt6Core.dll licenses/wintun-LICENSE.txt)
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

# --- The pins hold at package time ------------------------------------------------------------
set(_package_dir "${WORK_DIR}")
file(APPEND "${_supplied}/wintun.dll" "changed after configuring\n")
execute_process(
    COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${_package_dir}/tampered"
    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
string(REGEX REPLACE "[ \n]+" " " _flat "${_output}") # CMake wraps long messages
if(_result EQUAL 0 OR NOT _flat MATCHES "wintun.dll from [^ ]* has SHA-256 [0-9a-f]+, not the pinned ${_wintun_hash}")
    message(FATAL_ERROR "A wintun.dll that no longer matches its pinned SHA-256 was packaged (${_result}):\n${_output}")
endif()
message(STATUS "A changed wintun.dll stops the package: its pin is checked when the package is made")

# --- Windows resources -------------------------------------------------------------------------
# The .rc as the Windows build configures it, compiled by windres and linked by mingw-w64 into a
# small program, as the Windows build links it into tavrine.exe; the program must carry exactly
# one manifest, ours.
foreach(_tool WINDRES MINGW_CXX)
    if(NOT ${_tool} OR NOT EXISTS "${${_tool}}")
        message(FATAL_ERROR "${_tool} not found ('${${_tool}}'): install binutils-mingw-w64-x86-64 and "
                            "g++-mingw-w64-x86-64-posix (tools/setup.sh does)")
    endif()
endforeach()
include("${SOURCE_DIR}/cmake/WindowsResources.cmake")
set(_resources "${_package_dir}/resources")
tavrine_windows_resource_script("${_resources}" "${VERSION}" "${BUILD_NUMBER}")
file(WRITE "${_resources}/main.cpp" "int main() { return 0; }\n")
foreach(_step
        "${WINDRES};-i;${TAVRINE_WINDOWS_RC};-o;${_resources}/tavrine-res.o"
        "${MINGW_CXX};-o;${_resources}/probe.exe;${_resources}/main.cpp;${_resources}/tavrine-res.o")
    execute_process(COMMAND ${_step} RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${_step} failed (${_result}):\n${_output}")
    endif()
endforeach()
file(STRINGS "${_resources}/probe.exe" _manifests REGEX "<assembly ")
list(LENGTH _manifests _manifest_count)
file(STRINGS "${_resources}/probe.exe" _levels REGEX "requestedExecutionLevel")
if(NOT _manifest_count EQUAL 1 OR NOT _levels MATCHES "level=\"requireAdministrator\"")
    message(FATAL_ERROR "The linked program carries ${_manifest_count} manifests; execution level: ${_levels}")
endif()
file(STRINGS "${_resources}/probe.exe" _supported REGEX "supportedOS")
if(NOT _supported MATCHES "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a")
    message(FATAL_ERROR "The manifest names no supported Windows version: ${_supported}")
endif()
file(STRINGS "${_resources}/probe.exe" _version_texts ENCODING UTF-16LE REGEX "^(Tavrine VPN|${VERSION}\\.${BUILD_NUMBER})$")
if(NOT "Tavrine VPN" IN_LIST _version_texts OR NOT "${VERSION}.${BUILD_NUMBER}" IN_LIST _version_texts)
    message(FATAL_ERROR "The version resource lacks the product name or ${VERSION}.${BUILD_NUMBER}: ${_version_texts}")
endif()
message(STATUS "tavrine.rc: one manifest asking for administrator rights on Windows 10 and 11; "
               "version ${VERSION}.${BUILD_NUMBER}")
