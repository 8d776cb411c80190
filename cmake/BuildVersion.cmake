# Writes the version the programs report: the project's version, and the commit when the sources are a
# git checkout ("1.0.0 (commit 0123456789ab)", ", modified" when tracked files differ from it). It runs
# at every build, but the file is rewritten only when its text changes, so a new commit recompiles one
# small source and relinks; without git or .git (a source tarball) the version stands alone.
# Run with -DSOURCE_DIR= -DVERSION= -DTEMPLATE= -DOUTPUT=.
set(QUORVEL_BUILD_VERSION "${VERSION}")
find_program(GIT_EXECUTABLE git)
# Only the project's own checkout counts, not one that happens to hold an unpacked tarball.
if(EXISTS "${SOURCE_DIR}/.git" AND GIT_EXECUTABLE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND commit)
    # --no-optional-locks: a build never takes the index lock from a git command the developer runs.
    execute_process(COMMAND "${GIT_EXECUTABLE}" --no-optional-locks -C "${SOURCE_DIR}" status --porcelain
                            --untracked-files=no
      OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND changes)
      string(APPEND commit ", modified")
    endif()
    set(QUORVEL_BUILD_VERSION "${VERSION} (commit ${commit})")
  endif()
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
