# cmake -DTOOL=desktop-file-validate|appstreamcli -DFILE=... -P Validate.cmake
#
# Fails on every error, warning and hint the validator reports, not only on those that make it
# exit non-zero: desktop-file-validate exits 0 after warnings and hints.
find_program(validator ${TOOL})
if(NOT validator)
    message("SKIPPED: ${TOOL} is not installed")
    return()
endif()
if(TOOL STREQUAL "appstreamcli")
    set(command ${validator} validate --no-net --strict ${FILE})
else()
    set(command ${validator} ${FILE})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0 OR output MATCHES "(error|warning|hint): ")
    message(FATAL_ERROR "${TOOL} finds fault with ${FILE}")
endif()
