# Authenticode signatures (SHA-256) on what we build for Windows: tavrine.exe and
# tavrine-service.exe as they are installed, and the installer and its uninstaller as makensis
# writes them (cmake/WindowsInstaller.cmake). osslsigncode signs, through tools/windows-sign.sh, with the
# certificate these settings name; without one nothing is signed.
set(TAVRINE_SIGNING_CERTIFICATE "" CACHE FILEPATH
    "PKCS#12 file (.p12/.pfx) with the code-signing certificate and its key (empty: nothing is signed)")
set(TAVRINE_SIGNING_PASSWORD_FILE "" CACHE FILEPATH
    "File that holds the certificate's password (the password itself never goes into the build settings)")
set(TAVRINE_SIGNING_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 timestamp server for the signatures (empty: not timestamped)")

# A command that signs the one file named after it, in place; empty when nothing is signed.
set(TAVRINE_SIGN_COMMAND "")
if(TAVRINE_SIGNING_CERTIFICATE)
    foreach(_setting TAVRINE_SIGNING_CERTIFICATE TAVRINE_SIGNING_PASSWORD_FILE)
        if(${_setting} AND NOT EXISTS "${${_setting}}")
            message(FATAL_ERROR "${_setting}: ${${_setting}} does not exist")
        endif()
    endforeach()
    find_program(TAVRINE_OSSLSIGNCODE osslsigncode DOC "osslsigncode, which signs the Windows programs (package osslsigncode)")
    if(NOT TAVRINE_OSSLSIGNCODE)
        message(FATAL_ERROR "TAVRINE_SIGNING_CERTIFICATE is set, but osslsigncode is missing: tools/setup-windows.sh installs it")
    endif()
    set(_arguments "--certificate '${TAVRINE_SIGNING_CERTIFICATE}'")
    if(TAVRINE_SIGNING_PASSWORD_FILE)
        string(APPEND _arguments " --password-file '${TAVRINE_SIGNING_PASSWORD_FILE}'")
    endif()
    if(TAVRINE_SIGNING_TIMESTAMP_URL)
        string(APPEND _arguments " --timestamp-url '${TAVRINE_SIGNING_TIMESTAMP_URL}'")
    endif()
    set(TAVRINE_SIGN_COMMAND "${PROJECT_BINARY_DIR}/sign-windows-file.sh")
    file(WRITE "${TAVRINE_SIGN_COMMAND}"
         "#!/bin/sh\n# Written by cmake/WindowsSigning.cmake from the TAVRINE_SIGNING_* settings.\n"
         "exec '${PROJECT_SOURCE_DIR}/tools/windows-sign.sh' ${_arguments} \"$1\"\n")
    file(CHMOD "${TAVRINE_SIGN_COMMAND}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    install(CODE "
        foreach(_name tavrine.exe tavrine-service.exe)
            set(_program \"\${CMAKE_INSTALL_PREFIX}/bin/\${_name}\")
            if(DEFINED ENV{DESTDIR})
                set(_program \"\$ENV{DESTDIR}\${_program}\")
            endif()
            execute_process(COMMAND \"${TAVRINE_SIGN_COMMAND}\" \"\${_program}\" RESULT_VARIABLE _result)
            if(NOT _result EQUAL 0)
                message(FATAL_ERROR \"Signing \${_program} failed\")
            endif()
        endforeach()
    " COMPONENT Tavrine)
else()
    message(STATUS "TAVRINE_SIGNING_CERTIFICATE not set: the Windows programs will not be signed")
endif()
