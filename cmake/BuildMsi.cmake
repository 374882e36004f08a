# Writes the Windows Installer package of one build tree with wixl: stages
# what the install() rules name, gives the staged files the source commit's
# time (SOURCE_DATE_EPOCH) and builds packaging/utilities.wxs over them.
# Included by <build>/packaging/msi.cmake, which sets the UTIL_* settings,
# VERSION and OUTPUT.
if(NOT UTIL_WIXL OR NOT UTIL_MSIINFO OR NOT UTIL_MSIBUILD)
  message(FATAL_ERROR "wixl, msiinfo or msibuild was not found when the build was configured "
                      "(Debian packages wixl and msitools; scripts/package.sh installs them)")
endif()
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must be major.minor.patch, not ${VERSION}")
endif()
# The smallest version above this one: the bound under which the package
# replaces any installed version.
if(CMAKE_MATCH_3 LESS 65535)
  math(EXPR next "${CMAKE_MATCH_3} + 1")
  set(next_version ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${next})
else()
  math(EXPR next "${CMAKE_MATCH_2} + 1")
  set(next_version ${CMAKE_MATCH_1}.${next}.0)
endif()
# A new product code for every version (and architecture), the same for every
# build of one version.
if(UTIL_PLATFORM STREQUAL x64)
  set(arch win64)
else()
  set(arch win32)
endif()
string(UUID product_code NAMESPACE ${UTIL_UPGRADE_CODE} NAME "${VERSION}${UTIL_PACKAGE_SUFFIX}-${arch}"
       TYPE SHA1 UPPER)

# A build that is no release says so where an installed product shows its name.
set(display_name "${UTIL_PRODUCT_NAME}")
if(UTIL_PACKAGE_SUFFIX)
  set(display_name "${UTIL_PRODUCT_NAME} (${VERSION}${UTIL_PACKAGE_SUFFIX})")
endif()

# wixl (0.101) finds files only by paths relative to where it runs.
get_filename_component(OUTPUT "${OUTPUT}" ABSOLUTE)
set(work "${OUTPUT}.files")
file(REMOVE_RECURSE "${work}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${UTIL_BUILD_DIR}" --prefix "${work}/programs"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${UTIL_ICON}" "${work}/ProductIcon.ico")
set(UTIL_STAGE_DIR "${work}")
include(${CMAKE_CURRENT_LIST_DIR}/PackageTimes.cmake)
execute_process(
  COMMAND "${UTIL_WIXL}" --arch ${UTIL_PLATFORM} -D Platform=${UTIL_PLATFORM} -D Version=${VERSION}
          -D NextVersion=${next_version} -D ProductCode=${product_code} -D UpgradeCode=${UTIL_UPGRADE_CODE}
          -D ProductName=${UTIL_PRODUCT_NAME} -D "DisplayName=${display_name}"
          -D "PackageTitle=${UTIL_PRODUCT_NAME} ${VERSION}${UTIL_PACKAGE_SUFFIX}" -D Manufacturer=${UTIL_PUBLISHER}
          -D SourceDir=programs -D IconFile=ProductIcon.ico -o "${OUTPUT}" "${UTIL_WXS}"
  WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl failed:\n${out}")
endif()

# wixl gives each package a random package code. Windows Installer asks only
# that different packages have different codes: one derived from everything
# the package is made of is the same for identical builds and differs
# otherwise. msibuild (msitools) rewrites the summary with it, keeping the rest.
set(inputs "${VERSION};${next_version};${product_code};${UTIL_PLATFORM};${display_name};${UTIL_PUBLISHER}"
           "$ENV{SOURCE_DATE_EPOCH}")
file(SHA256 "${UTIL_WXS}" hash)
list(APPEND inputs "${hash}")
file(GLOB_RECURSE staged RELATIVE "${work}" "${work}/*")
list(SORT staged)
foreach(f IN LISTS staged)
  file(SHA256 "${work}/${f}" hash)
  list(APPEND inputs "${f}=${hash}")
endforeach()
string(SHA256 hash "${inputs}")
string(UUID package_code NAMESPACE ${UTIL_UPGRADE_CODE} NAME "${hash}" TYPE SHA1 UPPER)
execute_process(COMMAND "${UTIL_MSIINFO}" suminfo "${OUTPUT}" OUTPUT_VARIABLE summary COMMAND_ERROR_IS_FATAL ANY)
foreach(field Subject Author Template)
  if(NOT summary MATCHES "(^|\n)${field}: ([^\n]*)")
    message(FATAL_ERROR "No ${field} in the summary of ${OUTPUT}:\n${summary}")
  endif()
  set(${field} "${CMAKE_MATCH_2}")
endforeach()
execute_process(COMMAND "${UTIL_MSIBUILD}" "${OUTPUT}" -s "${Subject}" "${Author}" "${Template}" "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${work}")
