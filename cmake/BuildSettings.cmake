# Deployment values. The defaults describe the local sandbox (tools/tavrine_sandbox);
# a release build passes the real values with -D at configure time (see README).
set(TAVRINE_SANDBOX_PORT_1 47811 CACHE STRING "First listening port of the sandbox backend")
set(TAVRINE_SANDBOX_PORT_2 47812 CACHE STRING "Second listening port of the sandbox backend")
set(TAVRINE_API_BASE_1 "https://127.0.0.1:${TAVRINE_SANDBOX_PORT_1}" CACHE STRING "First backend base address")
set(TAVRINE_API_BASE_2 "https://127.0.0.1:${TAVRINE_SANDBOX_PORT_2}" CACHE STRING "Second backend base address")
set(TAVRINE_API_KEY "5d1c0a7e3b9f48c2a6e0d4b8f17c93a25e6b0d9c48f2a71e3c5b9d0a6f4e8c21"
    CACHE STRING "Backend API key (64 lowercase hex digits)")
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
set(TAVRINE_EXTRA_CA_FILE "${TAVRINE_SANDBOX_DIR}/ca.crt" CACHE STRING
    "Optional PEM file of an extra trusted CA (empty: system CAs only)")

string(LENGTH "${TAVRINE_FINGERPRINT_PREFIX}" _prefix_length)
if(NOT _prefix_length EQUAL 6)
    message(FATAL_ERROR "TAVRINE_FINGERPRINT_PREFIX must have 6 characters")
endif()
if(NOT TAVRINE_API_KEY MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "TAVRINE_API_KEY must be lowercase hexadecimal")
endif()

# A build whose backend lives on this machine is a sandbox build; the window says so.
set(_loopback "^https://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?$")
if(TAVRINE_API_BASE_1 MATCHES "${_loopback}" AND TAVRINE_API_BASE_2 MATCHES "${_loopback}")
    set(TAVRINE_IS_SANDBOX true)
else()
    set(TAVRINE_IS_SANDBOX false)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${PROJECT_BINARY_DIR}/generated/build_settings.h @ONLY)
