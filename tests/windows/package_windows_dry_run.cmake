# Runs the Windows packaging rules (cmake/Packaging.cmake) on Linux through the stand-alone
# project in package_dry_run/, then checks that Tavrine-Windows.zip holds exactly the runtime
# the explicit lists name (from a Qt prefix of stand-ins) with every licence, the pinned
# hashes of usque.exe and wintun.dll, and the Windows resources (the application manifest
# above all) as windres compiles and mingw-w64 links them.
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
file(WRITE "${_supplied}/usque-LICENSE" "the client's licence\n")
file(WRITE "${_supplied}/fonts-OFL.txt" "the fonts' licence\n")

# A Windows Qt prefix of stand-ins, holding what cmake/WindowsRuntime.cmake copies: one empty
# file for each library, plugin and QML module it names, and the toolchain's licences.
set(_qt "${_supplied}/qt")
set(_qt_libraries Core Gui Network OpenGL Widgets Qml QmlModels QmlWorkerScript Quick QuickLayouts QuickTemplates2
    QuickControls2 QuickControls2Impl)
set(_qt_plugins platforms/qwindows platforms/qoffscreen tls/qschannelbackend styles/qwindowsvistastyle)
set(_qml_modules QtQml QtQml/Models QtQml/WorkerScript QtQuick QtQuick/Window QtQuick/Layouts QtQuick/Templates
    QtQuick/Controls QtQuick/Controls/impl QtQuick/Controls/Basic QtQuick/Controls/Basic/impl)
set(_runtime_files)
foreach(_library IN LISTS _qt_libraries)
    file(WRITE "${_qt}/bin/Qt6${_library}.dll" "")
    list(APPEND _runtime_files bin/Qt6${_library}.dll)
endforeach()
foreach(_plugin IN LISTS _qt_plugins)
    file(WRITE "${_qt}/plugins/${_plugin}.dll" "")
    list(APPEND _runtime_files bin/${_plugin}.dll)
endforeach()
foreach(_module IN LISTS _qml_modules)
    string(REPLACE "/" "_" _plugin "${_module}")
    file(WRITE "${_qt}/qml/${_module}/qmldir" "")
    file(WRITE "${_qt}/qml/${_module}/${_plugin}plugin.dll" "")
    file(WRITE "${_qt}/qml/${_module}/${_plugin}.qmltypes" "") # for tools only: not shipped
    list(APPEND _runtime_files bin/qml/${_module}/qmldir bin/qml/${_module}/${_plugin}plugin.dll)
endforeach()
file(WRITE "${_qt}/share/licenses/qt/README.txt" "")
file(WRITE "${_qt}/share/licenses/qcoro/LICENSE.txt" "")
set(_mingw_runtime)
foreach(_library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    file(WRITE "${_supplied}/mingw/${_library}" "")
    list(APPEND _mingw_runtime "${_supplied}/mingw/${_library}")
    list(APPEND _runtime_files bin/${_library})
endforeach()
# Lists inside one argument keep their separators escaped.
string(REPLACE ";" "\\;" _mingw_runtime_setting "${_mingw_runtime}")
set(_mingw_licenses_setting "${_supplied}/mingw-doc/gcc-mingw-w64-base/copyright\\;${_supplied}/mingw-doc/mingw-w64-common/copyright")
file(WRITE "${_supplied}/mingw-doc/gcc-mingw-w64-base/copyright" "")
file(WRITE "${_supplied}/mingw-doc/mingw-w64-common/copyright" "")
list(APPEND _runtime_files licenses/qt/README.txt licenses/qcoro/LICENSE.txt
     licenses/mingw-w64-runtime/gcc-mingw-w64-base.txt licenses/mingw-w64-runtime/mingw-w64-common.txt
     licenses/fonts/fonts-OFL.txt licenses/usque-LICENSE.txt)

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
            -DTAVRINE_USQUE_LICENSE=${_supplied}/usque-LICENSE
            -DTAVRINE_WINDOWS_QT_PREFIX=${_qt}
            "-DTAVRINE_MINGW_RUNTIME=${_mingw_runtime_setting}"
            "-DTAVRINE_MINGW_RUNTIME_LICENSES=${_mingw_licenses_setting}"
            -DTAVRINE_DRY_RUN_FONT_LICENSE=${_supplied}/fonts-OFL.txt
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
set(EXPECTED bin/tavrine.exe bin/tavrine-service.exe bin/usque.exe bin/wintun.dll licenses/wintun-LICENSE.txt ${_runtime_files})
include("${CMAKE_CURRENT_LIST_DIR}/check_package.cmake")

# The usque.exe in the package is the one supplied, not anything the build made.
file(ARCHIVE_EXTRACT INPUT "${WORK_DIR}/Tavrine-Windows.zip" DESTINATION "${WORK_DIR}/unpacked")
file(READ "${WORK_DIR}/unpacked/Tavrine-Windows/bin/usque.exe" _packaged_client)
if(NOT _packaged_client STREQUAL _client_text)
    message(FATAL_ERROR "bin/usque.exe in the package is not the supplied TAVRINE_USQUE_EXE")
endif()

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
tavrine_windows_resource_script("${_resources}" "${VERSION}" "${BUILD_NUMBER}" PROGRAM tavrine DESCRIPTION "Tavrine VPN")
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
if(NOT _manifest_count EQUAL 1 OR NOT _levels MATCHES "level=\"asInvoker\"")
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
message(STATUS "tavrine.rc: one manifest asking for no elevation on Windows 10 and 11; "
               "version ${VERSION}.${BUILD_NUMBER}")
