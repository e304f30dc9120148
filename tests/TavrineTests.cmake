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

# tavrine_add_test(NAME <name> SOURCES <files...> [LABELS <labels...>] [LOCKS <resources...>]
#                  [TUNNEL_CLIENT] [WINDOW] [TIMEOUT <seconds>] [LIBRARIES <targets...>])
# One executable and one ctest test per test file. TUNNEL_CLIENT places the stand-in tunnel
# client beside the test binary under the real client's name; LOCKS serialises tests that
# share a machine-wide resource (the client's process name, the sandbox ports). WINDOW makes a
# window test: the whole application against a sandbox child process (tests/connect/
# screen_fixture.h), saving screenshots in <build>/tests/<area>/screenshots (SCREENSHOT_DIR).
# LIBRARIES links a test of code outside the app's library (the firewall helper's) to those
# targets instead of the app's.
function(tavrine_add_test)
    cmake_parse_arguments(T "TUNNEL_CLIENT;WINDOW" "NAME;TIMEOUT" "SOURCES;LABELS;LOCKS;LIBRARIES" ${ARGN})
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
    endif()
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    # Where the set-up step keeps the sandbox CA and the loopback server certificate.
    target_compile_definitions(${T_NAME} PRIVATE TAVRINE_TEST_SANDBOX_DIR="${TAVRINE_SANDBOX_DIR}")
    if(TARGET tavrine-sandbox)
        target_compile_definitions(${T_NAME} PRIVATE TAVRINE_TEST_SANDBOX_EXE="$<TARGET_FILE:tavrine-sandbox>")
        add_dependencies(${T_NAME} tavrine-sandbox)
    endif()
    if(T_WINDOW)
        set(_screenshot_dir "${CMAKE_CURRENT_BINARY_DIR}/screenshots")
        file(MAKE_DIRECTORY "${_screenshot_dir}")
        target_include_directories(${T_NAME} PRIVATE ${_tests}/connect ${_tests}/ui)
        target_link_libraries(${T_NAME} PRIVATE tavrine_sandbox_client)
        target_compile_definitions(${T_NAME} PRIVATE SCREENSHOT_DIR="${_screenshot_dir}")
    endif()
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
        tavrine_place_tunnel_standin(${T_NAME})
    endif()
endfunction()
