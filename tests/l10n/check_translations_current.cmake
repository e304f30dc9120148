# The translation sources are what lupdate makes of the code as it is: no text the code shows is
# missing from translations/*.ts (where the screens test could not notice it, having nothing to
# compare it with), and no text the code no longer shows lingers there.
#
# Runs lupdate over the same sources as the update_translations target, on copies of the .ts
# files in a folder of its own, and compares the copies with the originals.
#
# Variables: LUPDATE (the tool), PROJECT_IN (the target's .lupdate/<target>_project.cmake),
# GENERATOR_SCRIPT (Qt's GenerateLUpdateProject.cmake), TRANSLATIONS_DIR, WORK_DIR.

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB _ts_files "${TRANSLATIONS_DIR}/*.ts")
file(COPY ${_ts_files} DESTINATION "${WORK_DIR}")

execute_process(COMMAND "${CMAKE_COMMAND}" -DIN_FILE=${PROJECT_IN} -DOUT_FILE=${WORK_DIR}/project.json
                        -P "${GENERATOR_SCRIPT}"
                RESULT_VARIABLE _generated)
set(_failure)
if(NOT _generated EQUAL 0)
    set(_failure "could not write the lupdate project")
else()
    file(READ "${WORK_DIR}/project.json" _project)
    string(REPLACE "${TRANSLATIONS_DIR}/" "${WORK_DIR}/" _project "${_project}")
    file(WRITE "${WORK_DIR}/project.json" "${_project}")
    execute_process(COMMAND "${LUPDATE}" -project "${WORK_DIR}/project.json" -locations none -no-obsolete
                    RESULT_VARIABLE _updated OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(NOT _updated EQUAL 0)
        set(_failure "lupdate failed:\n${_output}")
    endif()
endif()
if(NOT _failure)
    foreach(_ts IN LISTS _ts_files)
        get_filename_component(_name "${_ts}" NAME)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${_ts}" "${WORK_DIR}/${_name}"
                        RESULT_VARIABLE _differs)
        if(NOT _differs EQUAL 0)
            string(APPEND _failure "translations/${_name} is not up to date with the code: run "
                                   "`cmake --build build --target update_translations`, translate "
                                   "what it marks unfinished and commit the file.\n")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
if(_failure)
    message(FATAL_ERROR "${_failure}")
endif()
