# Install layout and packages.
#
#   Windows: bin/tavrine.exe and the system service bin/tavrine-service.exe, with everything
#            they load beside them by an explicit list (the Qt runtime, QML modules, the
#            MinGW-w64 runtime, QtKeychain: WindowsRuntime.cmake),
#            bin/usque.exe, where the tunnel-client driver looks first (the folder of the
#            running program), and bin/wintun.dll, which usque.exe loads from its own folder;
#            licenses/ with the licence of everything shipped. Both programs are signed when a
#            certificate is given (WindowsSigning.cmake). The `windows_package` target makes
#            Tavrine-Windows.zip and the installer from that tree (WindowsInstaller.cmake);
#            `cpack` makes the same zip.
#   Linux:   bin/tavrine, the desktop entry, AppStream metainfo and icons under share/
#            (LinuxDesktop.cmake); the Qt runtime comes from the system's packages.
#            `cpack` makes Tavrine-Linux.tar.gz and tavrine_<version>_amd64.deb
#            (DebianPackage.cmake).
#
# The stand-in tunnel client (tools/usque_standin) must never be in a package: it only fakes
# a tunnel. The real client is supplied from outside the build. Every rule here belongs to the
# component "Tavrine" and packages hold that component alone, so an install rule that someone
# adds to a tool or a test does not end up in a package.

install(TARGETS tavrine
    RUNTIME DESTINATION bin COMPONENT Tavrine
    BUNDLE DESTINATION . COMPONENT Tavrine)
if(WIN32)
    # Beside the app, so that both load the same Qt from the same protected folder.
    install(TARGETS tavrine-service RUNTIME DESTINATION bin COMPONENT Tavrine)
endif()
if(NOT WIN32 AND NOT APPLE)
    # The Linux package ships no libraries of its own, so the program needs no $ORIGIN-relative
    # RPATH (qt_standard_project_setup's default), which the build's binary has no room for.
    set_target_properties(tavrine PROPERTIES INSTALL_RPATH "")
    include(${CMAKE_CURRENT_LIST_DIR}/LinuxDesktop.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/LinuxService.cmake)
endif()

if(WIN32)
    # The tunnel client and the Wintun driver library it loads from its own folder come from
    # outside the build, each pinned by its SHA-256: the package is made only from the files
    # that were checked, and the check runs again when the package is made.
    set(TAVRINE_USQUE_EXE "" CACHE FILEPATH
        "The real usque.exe to ship beside tavrine.exe (empty: the package leaves it out)")
    set(TAVRINE_USQUE_SHA256 "" CACHE STRING "SHA-256 of TAVRINE_USQUE_EXE (64 hex digits)")
    set(TAVRINE_WINTUN_DLL "" CACHE FILEPATH
        "wintun.dll (amd64) from the Wintun release, which usque.exe loads from its own folder")
    set(TAVRINE_WINTUN_SHA256 "" CACHE STRING "SHA-256 of TAVRINE_WINTUN_DLL (64 hex digits)")
    set(TAVRINE_WINTUN_LICENSE "" CACHE FILEPATH
        "LICENSE.txt of the same Wintun release, shipped as licenses/wintun-LICENSE.txt")
    set(TAVRINE_USQUE_LICENSE "" CACHE FILEPATH
        "The licence of the tunnel client TAVRINE_USQUE_EXE, shipped as licenses/usque-LICENSE.txt")
    if(TAVRINE_USQUE_EXE OR TAVRINE_WINTUN_DLL)
        if(NOT TAVRINE_USQUE_EXE OR NOT TAVRINE_WINTUN_DLL OR NOT TAVRINE_WINTUN_LICENSE OR NOT TAVRINE_USQUE_LICENSE)
            message(FATAL_ERROR "TAVRINE_USQUE_EXE, TAVRINE_USQUE_LICENSE, TAVRINE_WINTUN_DLL and "
                                "TAVRINE_WINTUN_LICENSE go together: the client cannot make its tunnel without "
                                "wintun.dll beside it, and each ships with its licence")
        endif()
        foreach(_pinned USQUE_EXE:USQUE_SHA256:usque.exe WINTUN_DLL:WINTUN_SHA256:wintun.dll)
            string(REPLACE ":" ";" _pinned "${_pinned}")
            list(GET _pinned 0 _setting)
            list(GET _pinned 1 _hash_setting)
            list(GET _pinned 2 _name)
            get_filename_component(_path "${TAVRINE_${_setting}}" ABSOLUTE)
            # Everything this project builds or carries under tools/ is a stand-in.
            foreach(_own_folder "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}/tools")
                cmake_path(IS_PREFIX _own_folder "${_path}" NORMALIZE _is_own)
                if(_is_own)
                    message(FATAL_ERROR "TAVRINE_${_setting} (${_path}) lies under ${_own_folder}: "
                                        "that is the stand-in client, which is never packaged.")
                endif()
            endforeach()
            if(NOT EXISTS "${_path}")
                message(FATAL_ERROR "TAVRINE_${_setting}: ${_path} does not exist")
            endif()
            string(TOLOWER "${TAVRINE_${_hash_setting}}" _hash)
            if(NOT _hash MATCHES "^[0-9a-f]+$")
                message(FATAL_ERROR "TAVRINE_${_setting} needs TAVRINE_${_hash_setting}, its SHA-256 in hex")
            endif()
            string(LENGTH "${_hash}" _hash_length)
            if(NOT _hash_length EQUAL 64)
                message(FATAL_ERROR "TAVRINE_${_hash_setting} must have 64 hex digits")
            endif()
            file(SHA256 "${_path}" _actual)
            if(NOT _actual STREQUAL _hash)
                message(FATAL_ERROR "${_path} has SHA-256 ${_actual}, not TAVRINE_${_hash_setting} ${_hash}")
            endif()
            install(PROGRAMS "${_path}" DESTINATION bin RENAME ${_name} COMPONENT Tavrine)
            # Checked again on the copy that goes into the package: the file may have changed
            # since configuring.
            install(CODE "
                set(_copy \"\${CMAKE_INSTALL_PREFIX}/bin/${_name}\")
                if(DEFINED ENV{DESTDIR})
                    set(_copy \"\$ENV{DESTDIR}\${_copy}\")
                endif()
                file(SHA256 \"\${_copy}\" _actual)
                if(NOT _actual STREQUAL \"${_hash}\")
                    message(FATAL_ERROR \"${_name} from ${_path} has SHA-256 \${_actual}, not the pinned ${_hash} (TAVRINE_${_hash_setting})\")
                endif()
                message(STATUS \"${_name}: SHA-256 ${_hash}, as pinned\")
            " COMPONENT Tavrine)
        endforeach()
        foreach(_license WINTUN_LICENSE:wintun USQUE_LICENSE:usque)
            string(REPLACE ":" ";" _license "${_license}")
            list(GET _license 0 _setting)
            list(GET _license 1 _name)
            if(NOT EXISTS "${TAVRINE_${_setting}}")
                message(FATAL_ERROR "TAVRINE_${_setting}: ${TAVRINE_${_setting}} does not exist")
            endif()
            install(FILES "${TAVRINE_${_setting}}" DESTINATION licenses RENAME ${_name}-LICENSE.txt COMPONENT Tavrine)
        endforeach()
    else()
        message(STATUS "TAVRINE_USQUE_EXE not set: packages will not contain usque.exe nor wintun.dll")
    endif()

    include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)
    # After everything is in place: the signature covers the program as it ships.
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsSigning.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
endif()

set(CPACK_PACKAGE_NAME "Tavrine")
set(CPACK_PACKAGE_VENDOR "Tavrine")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tavrine VPN desktop client")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Tavrine-Windows")
else()
    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_PACKAGE_FILE_NAME "Tavrine-Linux")
    include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
endif()
# The archive unpacks into one folder named like the archive.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The application's component only (see the top of this file).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Tavrine;/")
include(CPack)
