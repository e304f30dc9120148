# tavrine_windows_resource_script(<folder> <version x.y.z> <build number>
#                                 PROGRAM <name> DESCRIPTION <text>)
# Writes <name>.rc and <name>.manifest into <folder> from src/platform/windows/resources and
# sets TAVRINE_WINDOWS_RC in the caller's scope to the .rc file. The Windows build compiles it
# into <name>.exe (tavrine.exe, tavrine-service.exe); the package dry run compiles it with
# windres on Linux and checks it.
function(tavrine_windows_resource_script folder version build_number)
    cmake_parse_arguments(R "" "PROGRAM;DESCRIPTION" "" ${ARGN})
    if(NOT R_PROGRAM OR NOT R_DESCRIPTION)
        message(FATAL_ERROR "tavrine_windows_resource_script: PROGRAM and DESCRIPTION are needed")
    endif()
    set(_resources "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/platform/windows/resources")
    cmake_path(NORMAL_PATH _resources)
    string(REPLACE "." ";" _parts "${version}")
    list(GET _parts 0 TAVRINE_VERSION_MAJOR)
    list(GET _parts 1 TAVRINE_VERSION_MINOR)
    list(GET _parts 2 TAVRINE_VERSION_PATCH)
    set(TAVRINE_VERSION "${version}")
    set(TAVRINE_BUILD_NUMBER "${build_number}")
    set(TAVRINE_PROGRAM "${R_PROGRAM}")
    set(TAVRINE_PROGRAM_DESCRIPTION "${R_DESCRIPTION}")
    set(TAVRINE_ICON_FILE "${_resources}/tavrine.ico")
    set(TAVRINE_MANIFEST_FILE "${folder}/${R_PROGRAM}.manifest")
    configure_file("${_resources}/tavrine.manifest.in" "${TAVRINE_MANIFEST_FILE}" @ONLY)
    configure_file("${_resources}/tavrine.rc.in" "${folder}/${R_PROGRAM}.rc" @ONLY)
    set(TAVRINE_WINDOWS_RC "${folder}/${R_PROGRAM}.rc" PARENT_SCOPE)
endfunction()
