# The Debian package, tavrine_<version>_<arch>.deb, made by cpack beside Tavrine-Linux.tar.gz
# from the same install component: the program in /usr/bin, the desktop entry, the AppStream
# metainfo and the icons under /usr/share, and whatever else the component installs.
#
# Dependencies: the shared libraries the installed programs link come from dpkg-shlibdeps
# (package dpkg-dev); what is loaded at run time without being linked is listed here: the QML
# modules our QML imports, the window-system plugins, and libsecret, which QtKeychain opens
# only when it needs the Secret Service. tests/packaging checks the list against what the
# installed program really loads.

set(CPACK_DEBIAN_PACKAGE_NAME "tavrine")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavrine <${TAVRINE_SUPPORT_EMAIL}>")
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY (CPackPerGenerator.cmake words it for Debian,
# which wants it without the package's name in front); this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Connects this computer to the Tavrine VPN service: sign in with an account ID\n"
    "and a PIN, pick an exit location and connect with one button. A system\n"
    "service keeps the tunnel, its routes, its DNS and the kill switch's block. The\n"
    "window, the tray and the command line (tavrine status, connect, disconnect,\n"
    "locations) are its clients.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(TAVRINE_DEBIAN_RUNTIME_DEPENDS
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-templates
    qml6-module-qtquick-layouts
    qml6-module-qtquick-window
    qml6-module-qtqml-workerscript
    qt6-qpa-plugins
    libsecret-1-0
    # The system service: the system bus, and polkit that authorises its callers.
    dbus
    polkitd)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${TAVRINE_DEBIAN_RUNTIME_DEPENDS})
# Wayland sessions run it natively with the Wayland plugin; X11 (and XWayland) need nothing more.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${TAVRINE_DEBIAN_MAINTAINER_SCRIPTS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package puts the files where the build's install prefix says, since paths written into
# its files (the service's, which the unit and the maintainer scripts name) were made from it.
# (A CPACK_ name, so that cpack reads it in CPackPerGenerator.cmake.)
set(CPACK_TAVRINE_DEB_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")

# Settings that differ between the generators of one cpack run.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CPackPerGenerator.cmake")
