# Release packages for Windows users: a portable zip (CPack, `cpack` in the
# build tree) and a Windows Installer package (wixl, target `msi`), holding
# what the install() rules name plus a readme and the licence.
# scripts/package.sh builds both for each architecture.

set(UTIL_PRODUCT_NAME "Utilities")
# Windows Installer recognises every version of the product by this code,
# so that a newer package replaces an older one: never change it.
set(UTIL_UPGRADE_CODE "39030769-2198-466D-B4A2-C0A0CC2A13C6")
set(UTIL_PACKAGE_SUFFIX "" CACHE STRING
    "Appended to the version in package names (-dirty for a tree with uncommitted changes)")

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_arch win64)
  set(_wixl_arch x64)
else()
  set(_arch win32)
  set(_wixl_arch x86)
endif()
set(UTIL_PACKAGE_NAME utilities-${PROJECT_VERSION}${UTIL_PACKAGE_SUFFIX}-${_arch})
# For scripts: the name both packages of this build tree carry.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/name.txt CONTENT "${UTIL_PACKAGE_NAME}\n" @ONLY)

# Windows users read these with Notepad: CRLF line ends.
set(_pkg ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${_pkg}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${_pkg}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${_pkg}/README.txt ${_pkg}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME utilities)
set(CPACK_PACKAGE_VENDOR "${UTIL_PUBLISHER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${UTIL_PACKAGE_NAME})
# Files are added in the component's sorted list rather than in the order
# the staging folder happens to list them.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The staged files take the time of the source commit, so that the archive
# does not record when it was built.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageTimes.cmake)
include(CPack)

# The Windows Installer package, from the same staged files, written by
# cmake/BuildMsi.cmake through a script that holds this build's settings: a
# test can run it again with -DVERSION=<another version> -DOUTPUT=<file>.
find_program(UTIL_WIXL wixl)
find_program(UTIL_MSIINFO msiinfo)
find_program(UTIL_MSIBUILD msibuild)
set(UTIL_MSI_FILE ${PROJECT_BINARY_DIR}/${UTIL_PACKAGE_NAME}.msi)
file(CONFIGURE OUTPUT ${_pkg}/msi.cmake CONTENT "\
set(UTIL_BUILD_DIR [[${PROJECT_BINARY_DIR}]])
set(UTIL_WIXL [[${UTIL_WIXL}]])
set(UTIL_MSIINFO [[${UTIL_MSIINFO}]])
set(UTIL_MSIBUILD [[${UTIL_MSIBUILD}]])
set(UTIL_WXS [[${PROJECT_SOURCE_DIR}/packaging/utilities.wxs]])
set(UTIL_ICON [[${PROJECT_BINARY_DIR}/picker/ravlin.ico]])
set(UTIL_PLATFORM ${_wixl_arch})
set(UTIL_PRODUCT_NAME [[${UTIL_PRODUCT_NAME}]])
set(UTIL_PUBLISHER [[${UTIL_PUBLISHER}]])
set(UTIL_UPGRADE_CODE ${UTIL_UPGRADE_CODE})
set(UTIL_PACKAGE_SUFFIX [[${UTIL_PACKAGE_SUFFIX}]])
if(NOT VERSION)
  set(VERSION ${PROJECT_VERSION})
endif()
if(NOT OUTPUT)
  set(OUTPUT [[${UTIL_MSI_FILE}]])
endif()
include([[${CMAKE_CURRENT_LIST_DIR}/BuildMsi.cmake]])
" @ONLY)
add_custom_target(msi COMMAND ${CMAKE_COMMAND} -P ${_pkg}/msi.cmake
  COMMENT "Writing ${UTIL_PACKAGE_NAME}.msi" VERBATIM)
add_dependencies(msi ravlin pellock ostrel quorrin ravlin_help)

# The package tests need the Linux cross build (a Wine harness goes with it).
if(UTIL_TESTS AND UTIL_WINE_DIR)
  util_script_test(package_zip ${PROJECT_SOURCE_DIR}/packaging/tests/zip_test.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:winprobe> ${CMAKE_OBJDUMP})
  math(EXPR _higher "${PROJECT_VERSION_PATCH} + 1")
  util_script_test(package_msi_e2e ${PROJECT_SOURCE_DIR}/packaging/tests/msi_e2e.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:winprobe> ${PROJECT_VERSION} ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_higher})
  set_tests_properties(package_zip package_msi_e2e PROPERTIES LABELS "e2e;package")
endif()
