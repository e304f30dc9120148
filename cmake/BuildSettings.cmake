# Deployment values. The defaults describe the local sandbox (tools/tavrine_sandbox);
# a release build passes the real values with -D at configure time (see README).
set(TAVRINE_SANDBOX_PORT_1 47811 CACHE STRING "First listening port of the sandbox backend")
set(TAVRINE_SANDBOX_PORT_2 47812 CACHE STRING "Second listening port of the sandbox backend")
set(TAVRINE_API_BASE_1 "https://127.0.0.1:${TAVRINE_SANDBOX_PORT_1}" CACHE STRING "First backend base address")
set(TAVRINE_API_BASE_2 "https://127.0.0.1:${TAVRINE_SANDBOX_PORT_2}" CACHE STRING "Second backend base address")
set(_sandbox_api_key "5d1c0a7e3b9f48c2a6e0d4b8f17c93a25e6b0d9c48f2a71e3c5b9d0a6f4e8c21")
set(TAVRINE_API_KEY "${_sandbox_api_key}" CACHE STRING "Backend API key (64 lowercase hex digits)")
set(TAVRINE_SUPPORT_EMAIL "support@sandbox.tavrine.invalid" CACHE STRING "Support mail address")
set(TAVRINE_RELEASE_API_HOST "https://127.0.0.1:${TAVRINE_SANDBOX_PORT_1}" CACHE STRING
    "Scheme and host of the release API (GitHub REST API in production)")
set(TAVRINE_RELEASE_SITE_HOST "https://127.0.0.1:${TAVRINE_SANDBOX_PORT_1}" CACHE STRING
    "Scheme and host of the release site (GitHub in production)")
set(TAVRINE_WARP_ENDPOINT "engage.cloudflareclient.com" CACHE STRING "Host name of the WARP peer")
set(TAVRINE_WARP_PUBLIC_KEY "bmXOC+F1FxEMF9dyiK2H5/1SUtzH0JuVo51h2wPfgyo=" CACHE STRING
    "WireGuard public key of the WARP peer (44 characters of base64)")
set(TAVRINE_FINGERPRINT_PREFIX "tvrn01" CACHE STRING "Fixed 6-character prefix of the device fingerprint")
set(TAVRINE_SANDBOX_DIR "${PROJECT_BINARY_DIR}/sandbox" CACHE PATH
    "Where the set-up step keeps the sandbox CA, certificate and state")
set(_sandbox_ca_file "${TAVRINE_SANDBOX_DIR}/ca.crt")
set(TAVRINE_EXTRA_CA_FILE "${_sandbox_ca_file}" CACHE STRING
    "Optional PEM file of an extra trusted CA, embedded in the program (empty: system CAs only)")

# The running version is the project's (1.0.0); this is its build number, which the update
# checker compares with a release's, and which the Windows version resource carries too.
set(TAVRINE_BUILD_NUMBER 45)

string(LENGTH "${TAVRINE_FINGERPRINT_PREFIX}" _prefix_length)
if(NOT _prefix_length EQUAL 6)
    message(FATAL_ERROR "TAVRINE_FINGERPRINT_PREFIX must have 6 characters")
endif()
if(NOT TAVRINE_API_KEY MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "TAVRINE_API_KEY must be lowercase hexadecimal")
endif()

# Not a deployment value: the name under which the desktop knows the application.
set(TAVRINE_APP_ID "app.tavrine.Tavrine")

# A build whose backend lives on this machine is a sandbox build; the window says so.
set(_loopback "^https://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?$")
if(TAVRINE_API_BASE_1 MATCHES "${_loopback}" AND TAVRINE_API_BASE_2 MATCHES "${_loopback}")
    set(TAVRINE_IS_SANDBOX true)
else()
    set(TAVRINE_IS_SANDBOX false)
endif()

# A build for the real backend must not ship the sandbox's key or trust the sandbox's CA, whose
# private key lies in every developer's build tree.
if(NOT TAVRINE_IS_SANDBOX)
    if(TAVRINE_API_KEY STREQUAL _sandbox_api_key)
        message(FATAL_ERROR "The base addresses are not on loopback, but TAVRINE_API_KEY still holds the "
                            "sandbox's key: pass the backend's key with -DTAVRINE_API_KEY=<key>.")
    endif()
    get_filename_component(_extra_ca_path "${TAVRINE_EXTRA_CA_FILE}" ABSOLUTE)
    if(TAVRINE_EXTRA_CA_FILE AND _extra_ca_path STREQUAL _sandbox_ca_file)
        message(FATAL_ERROR "The base addresses are not on loopback, but TAVRINE_EXTRA_CA_FILE still names the "
                            "sandbox CA (${_sandbox_ca_file}): pass -DTAVRINE_EXTRA_CA_FILE= (empty, the system's "
                            "CAs only) or the file of the CA that the backend's certificates chain to.")
    endif()
endif()

# The sandbox's CA and server certificate are made now, before the program that embeds the CA
# is configured, so a fresh build tree reaches the sandbox without further steps.
if(TAVRINE_BUILD_TOOLS OR (TAVRINE_EXTRA_CA_FILE STREQUAL _sandbox_ca_file))
    execute_process(
        COMMAND sh "${PROJECT_SOURCE_DIR}/tools/make-sandbox-certs.sh" "${TAVRINE_SANDBOX_DIR}"
        RESULT_VARIABLE _sandbox_certs_result
        OUTPUT_VARIABLE _sandbox_certs_output
        ERROR_VARIABLE _sandbox_certs_output)
    if(NOT _sandbox_certs_result EQUAL 0)
        message(WARNING "Could not make the sandbox certificates in ${TAVRINE_SANDBOX_DIR}: ${_sandbox_certs_output}")
    endif()
endif()

# The extra CA is part of the program (a Qt resource), never read from a path at run time,
# where anyone who can write that path could add a CA.
set(TAVRINE_EXTRA_CA_RESOURCE "")
if(TAVRINE_EXTRA_CA_FILE)
    if(NOT EXISTS "${TAVRINE_EXTRA_CA_FILE}")
        message(FATAL_ERROR "TAVRINE_EXTRA_CA_FILE names ${TAVRINE_EXTRA_CA_FILE}, which does not exist")
    endif()
    set(TAVRINE_EXTRA_CA_RESOURCE ":/tls/extra-ca.pem")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${PROJECT_BINARY_DIR}/generated/build_settings.h @ONLY)
