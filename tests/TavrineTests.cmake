find_package(Qt6 REQUIRED COMPONENTS Test HttpServer)

# The sandbox as a child process and a small HTTPS client for it, built once for every window
# test.
function(_tavrine_sandbox_client)
    if(TARGET tavrine_sandbox_client)
        return()
    endif()
    set(_dir ${PROJECT_SOURCE_DIR}/tests/sandbox)
    add_library(tavrine_sandbox_client STATIC
        ${_dir}/sandbox_process.h ${_dir}/sandbox_process.cpp ${_dir}/https_client.h ${_dir}/https_client.cpp)
    target_include_directories(tavrine_sandbox_client PUBLIC ${_dir})
    target_compile_definitions(tavrine_sandbox_client PRIVATE TAVRINE_SANDBOX_EXE="$<TARGET_FILE:tavrine-sandbox>")
    target_link_libraries(tavrine_sandbox_client PUBLIC Qt6::Core Qt6::Network Qt6::Test)
endfunction()

# The network lab (tests/support/network_lab.h): its "internet" helper program and the fixture,
# built once for every test that uses it.
function(_tavrine_network_lab)
    if(TARGET tavrine_network_lab)
        return()
    endif()
    set(_dir ${PROJECT_SOURCE_DIR}/tests/support)
    qt_add_executable(tavrine-test-internet ${_dir}/internet_host/main.cpp)
    target_link_libraries(tavrine-test-internet PRIVATE Qt6::Core Qt6::Network)
    add_library(tavrine_network_lab STATIC ${_dir}/network_lab.h ${_dir}/network_lab.cpp ${_dir}/network_guard.h)
    target_include_directories(tavrine_network_lab PUBLIC ${_dir})
    target_compile_definitions(tavrine_network_lab PRIVATE
        TAVRINE_TEST_INTERNET_HOST="$<TARGET_FILE:tavrine-test-internet>")
    target_link_libraries(tavrine_network_lab PUBLIC Qt6::Core Qt6::Network)
    add_dependencies(tavrine_network_lab tavrine-test-internet)
endfunction()

# tavrine_add_test(NAME <name> SOURCES <files...> [LABELS <labels...>] [LOCKS <resources...>]
#                  [TUNNEL_CLIENT] [WINDOW] [OWN_NETWORK] [NETWORK_LAB] [TIMEOUT <seconds>]
#                  [LIBRARIES <targets...>] [RUN_WITH <script>])
# One executable and one ctest test per test file. TUNNEL_CLIENT places the stand-in tunnel
# client beside the test binary under the real client's name; LOCKS serialises tests that
# share a machine-wide resource (the client's process name, the sandbox ports). WINDOW makes a
# window test: the whole application against a sandbox child process (tests/connect/
# screen_fixture.h), saving screenshots in <build>/tests/<area>/screenshots (SCREENSHOT_DIR).
# OWN_NETWORK runs the test, when root, in a network namespace of its own (tests/support/
# own-network.sh) and makes it refuse the machine's own namespace (network_guard.h); tests that
# start the tunnel client or the whole application can change routes, rules and DNS, so
# TUNNEL_CLIENT and WINDOW imply it. NETWORK_LAB links the network lab, and implies OWN_NETWORK.
# LIBRARIES links a test of code outside the app's library (the firewall helper's) to those
# targets instead of the app's. RUN_WITH starts the test through a script that prepares what it
# needs around it (tests/a11y/with-accessibility-desktop.sh: an X server and the AT-SPI bus).
function(tavrine_add_test)
    cmake_parse_arguments(T "TUNNEL_CLIENT;WINDOW;OWN_NETWORK;NETWORK_LAB" "NAME;TIMEOUT;RUN_WITH"
                          "SOURCES;LABELS;LOCKS;LIBRARIES" ${ARGN})
    if(T_TUNNEL_CLIENT OR T_WINDOW OR T_NETWORK_LAB)
        set(T_OWN_NETWORK ON)
    endif()
    if(T_TUNNEL_CLIENT AND NOT COMMAND tavrine_place_tunnel_standin)
        message(STATUS "${T_NAME} left out: it needs the stand-in tunnel client (TAVRINE_BUILD_TOOLS=ON)")
        return()
    endif()
    if(T_WINDOW AND NOT TARGET tavrine-sandbox)
        message(STATUS "${T_NAME} left out: it needs the sandbox (TAVRINE_BUILD_TOOLS=ON)")
        return()
    endif()
    if(T_WINDOW)
        set(_tests ${PROJECT_SOURCE_DIR}/tests)
        list(APPEND T_SOURCES ${_tests}/connect/screen_fixture.h ${_tests}/ui/ui_test_support.h)
        _tavrine_sandbox_client()
    endif()
    qt_add_executable(${T_NAME} ${T_SOURCES})
    if(T_LIBRARIES)
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} Qt6::Test)
    else()
        target_link_libraries(${T_NAME} PRIVATE tavrine_core tavrine_coreplugin Qt6::Test Qt6::HttpServer)
        if(TARGET tavrine_local_tunnel)
            # The controller in the test's own process, where the app would ask the system service.
            target_link_libraries(${T_NAME} PRIVATE tavrine_local_tunnel)
        endif()
    endif()
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    # Where the set-up step keeps the sandbox CA and the loopback server certificate.
    target_compile_definitions(${T_NAME} PRIVATE TAVRINE_TEST_SANDBOX_DIR="${TAVRINE_SANDBOX_DIR}")
    if(TARGET tavrine-sandbox)
        target_compile_definitions(${T_NAME} PRIVATE TAVRINE_TEST_SANDBOX_EXE="$<TARGET_FILE:tavrine-sandbox>")
    endif()
    if(T_WINDOW)
        # Only window tests start the sandbox; the others build without it.
        add_dependencies(${T_NAME} tavrine-sandbox)
        set(_screenshot_dir "${CMAKE_CURRENT_BINARY_DIR}/screenshots")
        file(MAKE_DIRECTORY "${_screenshot_dir}")
        target_include_directories(${T_NAME} PRIVATE ${_tests}/connect ${_tests}/ui)
        target_link_libraries(${T_NAME} PRIVATE tavrine_sandbox_client)
        target_compile_definitions(${T_NAME} PRIVATE SCREENSHOT_DIR="${_screenshot_dir}")
    endif()
    if(T_NETWORK_LAB)
        _tavrine_network_lab()
        target_link_libraries(${T_NAME} PRIVATE tavrine_network_lab)
    endif()
    if(T_OWN_NETWORK)
        target_compile_definitions(${T_NAME} PRIVATE TAVRINE_TEST_OWN_NETWORK)
        add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/own-network.sh ${T_RUN_WITH}
                                        $<TARGET_FILE:${T_NAME}>)
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_RUN_WITH} $<TARGET_FILE:${T_NAME}>)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        # English whatever the machine speaks: the tests that need another language choose it.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;LC_ALL=C.UTF-8;LANGUAGE=")
    if(T_LOCKS)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
    endif()
    if(T_TUNNEL_CLIENT)
        tavrine_place_tunnel_standin(${T_NAME})
    endif()
endfunction()
