# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
    # A system package carries stripped programs; the archive keeps them as built.
    set(CPACK_STRIP_FILES ON)
    set(CPACK_PACKAGING_INSTALL_PREFIX "${CPACK_TAVRINE_DEB_INSTALL_PREFIX}")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for the Tavrine VPN service")
endif()
