# `cmake --build <build> --target windows_package` makes both Windows packages from one
# installed tree (so both hold the same signed files):
#   <build>/Tavrine-Windows.zip                    the tree as it installs
#   <build>/Tavrine-VPN-<version>-win64.exe        the NSIS installer (packaging/windows/tavrine.nsi)
# NSIS rather than an MSI: its uninstaller runs the program's own clean-up (lifting a block,
# removing the logon tasks) and asks before removing the user's data, which wixl's MSI subset
# has no custom actions for; and makensis signs the uninstaller it embeds (!uninstfinalize),
# so every program in the installer carries a signature.
find_program(TAVRINE_MAKENSIS makensis DOC "NSIS's makensis, which makes the installer (package nsis)")
set(TAVRINE_PUBLISHER "Tavrine" CACHE STRING
    "Publisher in Add/Remove Programs and the installer's properties (the signing certificate's subject)")

set(_package_dir "${PROJECT_BINARY_DIR}/package")
set(_stage "${_package_dir}/Tavrine-Windows")
set(TAVRINE_WINDOWS_ZIP "${PROJECT_BINARY_DIR}/Tavrine-Windows.zip")
set(TAVRINE_WINDOWS_INSTALLER "${PROJECT_BINARY_DIR}/Tavrine-VPN-${PROJECT_VERSION}-win64.exe")
set(_nsis_defines
    -DVERSION=${PROJECT_VERSION}
    -DFILE_VERSION=${PROJECT_VERSION}.${TAVRINE_BUILD_NUMBER}
    -DPUBLISHER=${TAVRINE_PUBLISHER}
    -DSTAGE=${_stage}
    -DICON=${PROJECT_SOURCE_DIR}/src/platform/windows/resources/tavrine.ico
    -DOUTFILE=${TAVRINE_WINDOWS_INSTALLER})
if(TAVRINE_SIGN_COMMAND)
    list(APPEND _nsis_defines -DSIGN=${TAVRINE_SIGN_COMMAND})
endif()
if(TAVRINE_MAKENSIS)
    set(_makensis "${TAVRINE_MAKENSIS}")
else()
    set(_makensis makensis) # configured without NSIS: the target fails and says what to install
endif()
add_custom_target(windows_package
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${_package_dir}" "${TAVRINE_WINDOWS_ZIP}" "${TAVRINE_WINDOWS_INSTALLER}"
    COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${_stage}" --component Tavrine
    COMMAND "${PROJECT_SOURCE_DIR}/tools/windows-check-imports.sh" "${_stage}"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${_package_dir}"
            "${CMAKE_COMMAND}" -E tar cf "${TAVRINE_WINDOWS_ZIP}" --format=zip Tavrine-Windows
    COMMAND "${_makensis}" -V2 -WX ${_nsis_defines} "${PROJECT_SOURCE_DIR}/packaging/windows/tavrine.nsi"
    COMMENT "Making Tavrine-Windows.zip and the installer"
    VERBATIM)
add_dependencies(windows_package tavrine tavrine-service)
