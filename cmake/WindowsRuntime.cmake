# What tavrine.exe loads at run time, installed beside it by an explicit list (Qt 6.4 has no
# deployment script for QML apps, and windeployqt is a Windows program): the Qt libraries, the
# plugins and QML modules the app uses, the MinGW-w64 runtime, QCoro and QtKeychain, and the
# licence texts of all of it. The list is checked by running the app under Wine from the
# installed tree, and by tools/windows-check-imports.sh, which fails on any library a shipped
# program needs that is neither shipped nor part of Windows.
#
#   bin/tavrine.exe, bin/Qt6*.dll, bin/<MinGW runtime>.dll, bin/qt6keychain.dll
#   bin/platforms/, bin/tls/, bin/styles/      Qt plugins, found in the program's folder
#   bin/qml/QtQuick/...                        QML modules, found in the program's folder
#   licenses/                                  every licence of what ships
#
# TAVRINE_WINDOWS_QT_PREFIX is the Windows Qt (tools/windows-toolchain/prefix.sh prints it).

set(TAVRINE_WINDOWS_QT_PREFIX "" CACHE PATH "The Windows Qt, QCoro and QtKeychain prefix (tools/windows-toolchain/prefix.sh)")

# Qt's libraries that the program and the plugins below link.
set(TAVRINE_QT_LIBRARIES Core Gui Network OpenGL Widgets Qml QmlModels QmlWorkerScript Quick QuickLayouts
    QuickTemplates2 QuickControls2 QuickControls2Impl)
# Plugins: the Windows platform and the offscreen one (for headless runs), TLS through
# Schannel (no OpenSSL to ship), and the native style of the tray's menu.
set(TAVRINE_QT_PLUGINS platforms/qwindows platforms/qoffscreen tls/qschannelbackend styles/qwindowsvistastyle)
# The QML modules our QML imports (QtQuick, QtQuick.Controls.Basic, QtQuick.Layouts,
# QtQuick.Templates) and those they import in turn.
set(TAVRINE_QML_MODULES QtQml QtQml/Models QtQml/WorkerScript QtQuick QtQuick/Window QtQuick/Layouts
    QtQuick/Templates QtQuick/Controls QtQuick/Controls/impl QtQuick/Controls/Basic QtQuick/Controls/Basic/impl)
# The C++ runtime of the compiler that built all of it (g++ 12, POSIX threads).
set(TAVRINE_MINGW_RUNTIME_LIBRARIES libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

function(tavrine_require_file path what)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${what} not found: ${path}. Is TAVRINE_WINDOWS_QT_PREFIX the prefix that "
                            "tools/windows-toolchain/build.sh made?")
    endif()
endfunction()

if(NOT TAVRINE_WINDOWS_QT_PREFIX)
    message(FATAL_ERROR "TAVRINE_WINDOWS_QT_PREFIX is not set: the Windows runtime is copied from there "
                        "(tools/windows-toolchain/prefix.sh prints it)")
endif()
set(_qt "${TAVRINE_WINDOWS_QT_PREFIX}")

foreach(_library IN LISTS TAVRINE_QT_LIBRARIES)
    tavrine_require_file("${_qt}/bin/Qt6${_library}.dll" "Qt library")
    install(FILES "${_qt}/bin/Qt6${_library}.dll" DESTINATION bin COMPONENT Tavrine)
endforeach()
foreach(_plugin IN LISTS TAVRINE_QT_PLUGINS)
    get_filename_component(_folder "${_plugin}" DIRECTORY)
    tavrine_require_file("${_qt}/plugins/${_plugin}.dll" "Qt plugin")
    install(FILES "${_qt}/plugins/${_plugin}.dll" DESTINATION bin/${_folder} COMPONENT Tavrine)
endforeach()
foreach(_module IN LISTS TAVRINE_QML_MODULES)
    # The module's own folder only: its qmldir, its plugin and any QML files it names (type
    # descriptions are for tools). Its sub-modules are listed on their own.
    tavrine_require_file("${_qt}/qml/${_module}/qmldir" "QML module")
    file(GLOB _files LIST_DIRECTORIES false "${_qt}/qml/${_module}/qmldir" "${_qt}/qml/${_module}/*.dll"
         "${_qt}/qml/${_module}/*.qml")
    install(FILES ${_files} DESTINATION bin/qml/${_module} COMPONENT Tavrine)
endforeach()

# The MinGW-w64 runtime, from where the compiler finds it.
set(TAVRINE_MINGW_RUNTIME "" CACHE STRING
    "The MinGW-w64 runtime libraries to ship (empty: asked of the compiler)")
set(_runtime ${TAVRINE_MINGW_RUNTIME})
if(NOT _runtime)
    foreach(_name IN LISTS TAVRINE_MINGW_RUNTIME_LIBRARIES)
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${_name}
                        OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${_path}")
            find_file(_path_${_name} ${_name} PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
            set(_path "${_path_${_name}}")
        endif()
        list(APPEND _runtime "${_path}")
    endforeach()
endif()
foreach(_path IN LISTS _runtime)
    tavrine_require_file("${_path}" "MinGW-w64 runtime library")
    install(FILES "${_path}" DESTINATION bin COMPONENT Tavrine)
endforeach()

# QCoro and QtKeychain, where they were built as libraries of their own.
foreach(_library QCoro6::Core QCoro6::Network Qt6Keychain::Qt6Keychain)
    get_target_property(_real_target ${_library} ALIASED_TARGET)
    if(NOT _real_target)
        set(_real_target ${_library})
    endif()
    get_target_property(_type ${_real_target} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
        install(IMPORTED_RUNTIME_ARTIFACTS ${_real_target} RUNTIME DESTINATION bin COMPONENT Tavrine)
    endif()
endforeach()

# Licences: Qt's, QCoro's and QtKeychain's (and the third-party code inside Qt) as the toolchain
# build collected them; the MinGW-w64 runtime's from Debian's packages; the fonts' (embedded
# in the program) as they came with them.
tavrine_require_file("${_qt}/share/licenses" "The toolchain's licence texts")
install(DIRECTORY "${_qt}/share/licenses/" DESTINATION licenses COMPONENT Tavrine)
set(TAVRINE_MINGW_RUNTIME_LICENSES
    "/usr/share/doc/gcc-mingw-w64-base/copyright;/usr/share/doc/mingw-w64-common/copyright"
    CACHE STRING "Licence texts of the MinGW-w64 runtime (GCC's runtime library exception, winpthreads)")
foreach(_license IN LISTS TAVRINE_MINGW_RUNTIME_LICENSES)
    tavrine_require_file("${_license}" "MinGW-w64 runtime licence")
    get_filename_component(_package "${_license}" DIRECTORY)
    get_filename_component(_package "${_package}" NAME)
    install(FILES "${_license}" DESTINATION licenses/mingw-w64-runtime RENAME ${_package}.txt COMPONENT Tavrine)
endforeach()
install(FILES ${TAVRINE_FONT_LICENSES} DESTINATION licenses/fonts COMPONENT Tavrine)
