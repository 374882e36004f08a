# Gives every staged file and folder of a package the time SOURCE_DATE_EPOCH
# names (the source commit's, as scripts/package.sh sets it), so that the zip
# and the installer's cabinet, which record file times, come out the same from
# every build of one commit. Runs as CPack's pre-build script, or with -P and
# UTIL_STAGE_DIR.
if(NOT UTIL_STAGE_DIR)
  set(UTIL_STAGE_DIR "${CPACK_TEMPORARY_DIRECTORY}")
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR CMAKE_HOST_WIN32 OR NOT IS_DIRECTORY "${UTIL_STAGE_DIR}")
  return()
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES true "${UTIL_STAGE_DIR}/*")
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} "${UTIL_STAGE_DIR}" ${files} COMMAND_ERROR_IS_FATAL ANY)
