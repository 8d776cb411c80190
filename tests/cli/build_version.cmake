# The version file outside a git checkout: the project's version alone, and left untouched (so nothing
# recompiles) when a build finds its text unchanged.
# Run with -DSCRIPT= -DTEMPLATE= -DWORK=.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/sources")
set(output "${WORK}/BuildVersion.cpp")
macro(generate)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${WORK}/sources -DVERSION=9.8.7 -DTEMPLATE=${TEMPLATE}
                          -DOUTPUT=${output} -P "${SCRIPT}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "writing the version failed: ${failed}")
  endif()
endmacro()

generate()
file(READ "${output}" source)
string(FIND "${source}" [[return "9.8.7";]] found)
if(found EQUAL -1)
  message(FATAL_ERROR "outside a checkout the version is not 9.8.7 alone:\n${source}")
endif()

execute_process(COMMAND touch -d "2001-02-03 04:05:06" "${output}")
generate()
file(TIMESTAMP "${output}" year "%Y")
if(NOT year STREQUAL "2001")
  message(FATAL_ERROR "an unchanged version was written again, so its source would recompile")
endif()
