# The application on a Linux desktop: a desktop entry, AppStream metainfo and the icon in the
# hicolor theme (a scalable SVG and the usual PNG sizes), installed with the program into the
# application's component, so the archive and the Debian package both carry them.
#
# The icons are rendered at build time from the logo mark's own drawing (tools/render_icons),
# never kept as files in the repository.

set(TAVRINE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_desktop_dir "${PROJECT_BINARY_DIR}/linux-desktop")
set(TAVRINE_DESKTOP_FILE "${_desktop_dir}/${TAVRINE_APP_ID}.desktop")
set(TAVRINE_METAINFO_FILE "${_desktop_dir}/${TAVRINE_APP_ID}.metainfo.xml")
set(TAVRINE_ICON_DIR "${_desktop_dir}/icons")

# The metainfo names this version's release; the date follows SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP TAVRINE_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/tavrine.desktop.in" "${TAVRINE_DESKTOP_FILE}" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/tavrine.metainfo.xml.in" "${TAVRINE_METAINFO_FILE}" @ONLY)

# Only the logo's drawing: the tool needs nothing else of the application.
add_executable(tavrine-render-icons
    "${PROJECT_SOURCE_DIR}/tools/render_icons/main.cpp"
    "${PROJECT_SOURCE_DIR}/src/widgets/app_mark_icon.cpp"
    "${PROJECT_SOURCE_DIR}/src/widgets/tavrine_logo.cpp")
target_include_directories(tavrine-render-icons PRIVATE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(tavrine-render-icons PRIVATE Qt6::Gui)

set(_icon_files "${TAVRINE_ICON_DIR}/tavrine.svg")
foreach(_size IN LISTS TAVRINE_ICON_SIZES)
    list(APPEND _icon_files "${TAVRINE_ICON_DIR}/${_size}.png")
endforeach()
add_custom_command(
    OUTPUT ${_icon_files}
    COMMAND tavrine-render-icons "${TAVRINE_ICON_DIR}" ${TAVRINE_ICON_SIZES}
    DEPENDS tavrine-render-icons
    COMMENT "Rendering the application icon")
add_custom_target(tavrine_icons ALL DEPENDS ${_icon_files})

install(FILES "${TAVRINE_DESKTOP_FILE}" DESTINATION share/applications COMPONENT Tavrine)
install(FILES "${TAVRINE_METAINFO_FILE}" DESTINATION share/metainfo COMPONENT Tavrine)
install(FILES "${TAVRINE_ICON_DIR}/tavrine.svg" DESTINATION share/icons/hicolor/scalable/apps
        RENAME "${TAVRINE_APP_ID}.svg" COMPONENT Tavrine)
foreach(_size IN LISTS TAVRINE_ICON_SIZES)
    install(FILES "${TAVRINE_ICON_DIR}/${_size}.png" DESTINATION "share/icons/hicolor/${_size}x${_size}/apps"
            RENAME "${TAVRINE_APP_ID}.png" COMPONENT Tavrine)
endforeach()
