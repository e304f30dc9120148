# Configures the project with release-like deployment values and checks which are refused.
# Usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DFONTS_DIR=... -P check_release_settings.cmake
set(_real_bases -DTAVRINE_API_BASE_1=https://api1.example -DTAVRINE_API_BASE_2=https://api2.example)
set(_real_key -DTAVRINE_API_KEY=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef)
set(_lean -DTAVRINE_BUILD_TOOLS=OFF -DTAVRINE_BUILD_TESTS=OFF -DTAVRINE_FONTS_DIR=${FONTS_DIR})
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
# Any PEM file does for a CA that is not the sandbox's: only its path is checked at configure time.
set(_own_ca "${WORK_DIR}/own-ca.pem")
file(WRITE "${_own_ca}" "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n")

set(_failures 0)
# check(<name> <expected message or "ok"> <cache settings...>)
function(check name expected)
    set(_dir "${WORK_DIR}/${name}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${_dir}" -G "${GENERATOR}" ${_lean} ${ARGN}
        RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    string(REGEX REPLACE "[ \n]+" " " _flat "${_output}") # messages are wrapped
    if(expected STREQUAL "ok")
        if(NOT _result EQUAL 0)
            message(SEND_ERROR "${name}: configure failed:\n${_output}")
        endif()
    elseif(_result EQUAL 0)
        message(SEND_ERROR "${name}: configure passed, expected it to fail with: ${expected}")
    elseif(NOT _flat MATCHES "${expected}")
        message(SEND_ERROR "${name}: configure failed without saying \"${expected}\":\n${_output}")
    else()
        message(STATUS "${name}: refused as expected")
        return()
    endif()
    message(STATUS "${name}: done (${_result})")
endfunction()

check(sandbox_key "TAVRINE_API_KEY still holds the sandbox's key" ${_real_bases} -DTAVRINE_EXTRA_CA_FILE=)
check(sandbox_ca "TAVRINE_EXTRA_CA_FILE still names the sandbox CA" ${_real_bases} ${_real_key})
check(missing_ca "which does not exist" ${_real_bases} ${_real_key} -DTAVRINE_EXTRA_CA_FILE=${WORK_DIR}/none.pem)
# One full configure (the refused ones stop early): a release build with a CA of its own, which
# the program embeds under its resource name.
check(own_ca ok ${_real_bases} ${_real_key} -DTAVRINE_EXTRA_CA_FILE=${_own_ca})
if(EXISTS "${WORK_DIR}/own_ca/generated/build_settings.h")
    file(READ "${WORK_DIR}/own_ca/generated/build_settings.h" _settings)
    string(REGEX MATCH "kExtraCaResource = u\"[^\"]*\"" _resource "${_settings}")
    if(NOT _resource STREQUAL "kExtraCaResource = u\":/tls/extra-ca.pem\"")
        message(SEND_ERROR "own_ca: build settings hold ${_resource}")
    endif()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
