# Runs qmllint over the QML module (the build's lint target, so it sees the module's own type
# information) and fails on anything it reports. A warning fails through qmllint's exit code;
# an info (an unused import, say) only shows in its output, so the output is checked too.
#   cmake -DBUILD_DIR=<build folder> -DLINT_TARGET=<target> -P check_qmllint.cmake
execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${LINT_TARGET}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
string(REGEX MATCHALL "(Warning|Info|Error|Critical): [^\n]*" findings "${output}")
list(LENGTH findings count)
if(NOT result EQUAL 0 OR count GREATER 0)
    list(JOIN findings "\n" listed)
    message(FATAL_ERROR "qmllint: exit status ${result}, ${count} findings:\n${listed}\n\n"
                        "The whole run:\n${output}")
endif()
message(STATUS "qmllint: clean")
