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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tavrine VPN desktop client\n"
    "Connects this computer to the Tavrine VPN service: sign in with an account ID and a\n"
    "PIN, pick an exit location and connect with one button. Lives in the tray and has a\n"
    "command line (tavrine status, connect, disconnect, locations).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(TAVRINE_DEBIAN_RUNTIME_DEPENDS
    qml6-module-qtquick
    qml6-module-qtquick-controls
    qml6-module-qtquick-templates
    qml6-module-qtquick-layouts
    qml6-module-qtquick-window
    qml6-module-qtqml-workerscript
    qt6-qpa-plugins
    libsecret-1-0)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${TAVRINE_DEBIAN_RUNTIME_DEPENDS})
# Wayland sessions run it natively with the Wayland plugin; X11 (and XWayland) need nothing more.
# The kill switch's helper is started through pkexec when the app itself may not change the
# firewall.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, pkexec")
# The package puts the files where the build's install prefix says, since paths compiled into
# the program (the firewall helper's, which its polkit action repeats) were made from it.
# (A CPACK_ name, so that cpack reads it in CPackPerGenerator.cmake.)
set(CPACK_TAVRINE_DEB_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")

# Settings that differ between the generators of one cpack run.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CPackPerGenerator.cmake")
