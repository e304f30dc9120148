find_package(Qt6 REQUIRED COMPONENTS Test)

# tavrine_add_test(NAME <name> SOURCES <files...> [LABELS <labels...>] [LOCKS <resources...>]
#                  [TUNNEL_CLIENT] [TIMEOUT <seconds>])
# One executable and one ctest test per test file. TUNNEL_CLIENT places the stand-in tunnel
# client beside the test binary under the real client's name; LOCKS serialises tests that
# share a machine-wide resource (the client's process name, the sandbox ports).
function(tavrine_add_test)
    cmake_parse_arguments(T "TUNNEL_CLIENT" "NAME;TIMEOUT" "SOURCES;LABELS;LOCKS" ${ARGN})
    qt_add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE tavrine_core tavrine_coreplugin Qt6::Test)
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
    if(T_LOCKS)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
    endif()
    if(T_TUNNEL_CLIENT)
        if(NOT COMMAND tavrine_place_tunnel_standin)
            message(FATAL_ERROR "${T_NAME} needs the stand-in tunnel client: configure with TAVRINE_BUILD_TOOLS=ON")
        endif()
        tavrine_place_tunnel_standin(${T_NAME})
    endif()
endfunction()
