# The system service on Linux, with the files that make it a part of the system: its systemd
# unit, its D-Bus policy, its polkit actions; the manual page; and what a Debian package carries
# beside them (the copyright file, the changelog, the maintainer scripts that start the service
# and, on removal, stop it and lift whatever of ours is left).

set(_service_dir "${PROJECT_BINARY_DIR}/linux-service")
configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/tavrine.service.in" "${_service_dir}/tavrine.service" @ONLY)
foreach(_script postinst prerm postrm)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/${_script}.in" "${_service_dir}/${_script}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                    WORLD_EXECUTE)
endforeach()
set(TAVRINE_DEBIAN_MAINTAINER_SCRIPTS "${_service_dir}/postinst;${_service_dir}/prerm;${_service_dir}/postrm")

# Compressed as Debian ships them: without a name or a time in the header, so the package is
# the same from the same sources.
set(_compressed)
foreach(_pair "tavrine.1:tavrine.1.gz" "changelog:changelog.gz")
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _from)
    list(GET _pair 1 _to)
    add_custom_command(
        OUTPUT "${_service_dir}/${_to}"
        COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/linux/${_from}" > "${_service_dir}/${_to}"
        DEPENDS "${PROJECT_SOURCE_DIR}/packaging/linux/${_from}"
        VERBATIM)
    list(APPEND _compressed "${_service_dir}/${_to}")
endforeach()
add_custom_target(tavrine_linux_documents ALL DEPENDS ${_compressed})

install(FILES "${_service_dir}/tavrine.service" DESTINATION lib/systemd/system COMPONENT Tavrine)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/linux/app.tavrine.Service.conf"
        DESTINATION share/dbus-1/system.d COMPONENT Tavrine)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/linux/app.tavrine.service.policy"
        DESTINATION share/polkit-1/actions COMPONENT Tavrine)
install(FILES "${_service_dir}/tavrine.1.gz" DESTINATION share/man/man1 COMPONENT Tavrine)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/linux/copyright" "${_service_dir}/changelog.gz"
        DESTINATION share/doc/tavrine COMPONENT Tavrine)
