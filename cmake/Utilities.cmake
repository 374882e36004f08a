# Helpers shared by the four programs' CMakeLists.

# Names and the version every program's version resource and every package
# carry. The version is the project's own (project() in CMakeLists.txt).
set(UTIL_PUBLISHER "Utilities Project")
set(UTIL_COPYRIGHT "Copyright (C) 2026 the ravlin, pellock, ostrel and quorrin authors")
# A Windows Installer version allows 255.255.65535; a file version each part to 65535.
if(PROJECT_VERSION_MAJOR GREATER 255 OR PROJECT_VERSION_MINOR GREATER 255 OR PROJECT_VERSION_PATCH GREATER 65535
   OR NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "The project version must be major.minor.patch within 255.255.65535, not ${PROJECT_VERSION}")
endif()
# The text form reads 1.00.0025 for 1.0.25.
function(_util_zero_pad out width value)
  string(LENGTH "${value}" n)
  while(n LESS width)
    string(PREPEND value 0)
    math(EXPR n "${n} + 1")
  endwhile()
  set(${out} ${value} PARENT_SCOPE)
endfunction()
_util_zero_pad(_minor 2 ${PROJECT_VERSION_MINOR})
_util_zero_pad(_patch 4 ${PROJECT_VERSION_PATCH})
set(UTIL_VERSION_STRING "${PROJECT_VERSION_MAJOR}.${_minor}.${_patch}")
set(UTIL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/util_version.h.in ${UTIL_GENERATED_DIR}/util_version.h @ONLY)

# util_pixelart(<out-var> <art.txt> <name.ico|name.cur>): generates the binary
# icon or cursor from its text art at build time; <out-var> gets its path.
function(util_pixelart out_var art name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/pixelart/pixelart.py
            ${CMAKE_CURRENT_SOURCE_DIR}/${art} ${out}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${art} ${PROJECT_SOURCE_DIR}/tools/pixelart/pixelart.py
    COMMENT "Drawing ${name}" VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# util_resources(<target> <file.rc> <generated files...>): compiles the .rc
# with the generated pictures beside it on the include path. The resource
# compiler's includes are not tracked, so the shared manifest is named too.
function(util_resources target rc)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
                              "${ARGN};${UTIL_GENERATED_DIR}/util_version.h;${PROJECT_SOURCE_DIR}/common/app.manifest")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/common
                             ${UTIL_GENERATED_DIR})
endfunction()

# util_program(<name> <library> <main.cpp> <rc> <generated...>): the GUI .exe
# around a program's library.
function(util_program name lib main rc)
  add_executable(${name} WIN32 ${main})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In the program itself, ahead of the C++ library, so that the library's
    # own handler and the demangler behind it are never linked in.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/common/terminate.cpp)
  endif()
  # Not in a 32-bit build with tests: Debian's i686 MinGW linker then finds
  # the C++ library's type information twice, in the link-time objects and in
  # GoogleTest's. The shipped programs come from builds without tests.
  if(UTIL_IPO AND NOT (UTIL_TESTS AND CMAKE_SIZEOF_VOID_P EQUAL 4))
    set_property(TARGET ${name} ${lib} common PROPERTY INTERPROCEDURAL_OPTIMIZATION_MINSIZEREL ON)
    set_property(TARGET ${name} ${lib} common PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # One partition: these programs are small, and Debian's i686 MinGW GCC 12
      # crashes (in binds_to_current_def_p) on some splits of them.
      target_link_options(${name} PRIVATE $<$<CONFIG:MinSizeRel,Release>:-flto-partition=one>)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${lib})
  if(MINGW)
    # Terminal-server aware, as Microsoft's linker makes every program by
    # default: otherwise a Remote Desktop session hands it the system's
    # Windows folder and INI files through compatibility shims.
    target_link_options(${name} PRIVATE -Wl,--tsaware)
  endif()
  util_resources(${name} ${rc} ${ARGN})
  install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()

# util_test(<name> SOURCES ... LIBS ... [RC file.rc] [GENERATED ...] [DPI 96 120 ...]
#           [LABELS ...]): a GoogleTest executable, run under Wine when cross
# built, once per DPI setting asked for (96 alone by default).
function(util_test name)
  cmake_parse_arguments(T "" "RC" "SOURCES;LIBS;GENERATED;DPI;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} util_gtest)
  if(UTIL_IPO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The programs' libraries are link-time objects here too: one partition,
    # for the same GCC crash as in util_program.
    target_link_options(${name} PRIVATE $<$<CONFIG:MinSizeRel,Release>:-flto-partition=one>)
  endif()
  if(T_RC)
    util_resources(${name} ${T_RC} ${T_GENERATED})
  endif()
  if(NOT T_DPI)
    set(T_DPI 96)
  endif()
  foreach(dpi ${T_DPI})
    set(test_name ${name})
    if(NOT dpi EQUAL 96 OR NOT T_DPI STREQUAL "96")
      set(test_name ${name}@${dpi}dpi)
    endif()
    add_test(NAME ${test_name} COMMAND ${name})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "UTIL_DPI=${dpi}" LABELS "${T_LABELS}" TIMEOUT 300)
    if(CMAKE_CROSSCOMPILING)
      set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine_desktop)
    endif()
  endforeach()
endfunction()

# util_script_test(<name> <script> [args...]): an end-to-end test driven from
# the host with real X input.
function(util_script_test name script)
  add_test(NAME ${name} COMMAND bash ${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "UTIL_WINE_DIR=${UTIL_WINE_DIR};UTIL_WINE_LOADER=${UTIL_WINE_LOADER};UTIL_VERSION=${PROJECT_VERSION}"
    FIXTURES_REQUIRED wine RESOURCE_LOCK wine_desktop LABELS e2e)
endfunction()

# Cross-built tests run under Wine on a private X display, in prefixes inside
# the build tree (tests/wine/start.sh makes them).
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_HOST_WIN32)
  set(UTIL_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(UTIL_WINE_LOADER /usr/lib/wine/wine64)
  else()
    set(UTIL_WINE_LOADER /usr/lib/wine/wine)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${PROJECT_SOURCE_DIR}/tests/wine/run.sh ${UTIL_WINE_DIR} ${UTIL_WINE_LOADER})
endif()
