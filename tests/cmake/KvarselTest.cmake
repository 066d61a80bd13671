# The one way a test is registered, whatever runs it: a GoogleTest executable, a QtTest executable,
# a script or a program under a wrapper.
#
# kvarsel_test(<name>
#              LABEL <unit|widget|desktop|libreoffice>
#              [GTEST]
#              [TARGET <executable>] [SOURCES <file>...] [LIBRARIES <target>...]
#              [COMMAND <command> <argument>...]
#              [PLATFORM <Qt platform>] [TIMEOUT <seconds>] [RESOURCE_LOCK <name>...]
#              [ENVIRONMENT <VARIABLE=value>...])
#
# SOURCES builds the executable TARGET (by default <name>) from them, linked to LIBRARIES. With
# GTEST every case of that executable is a test of its own, found when ctest runs it (so a case
# added needs no new configure); otherwise the test is <name> and runs COMMAND, by default the
# executable.
#
# Every test gets the same environment: search aids in the build tree's test-cache rather than the
# user's cache folder, and Qt drawing offscreen unless the caller names the PLATFORM it needs (xcb
# under Xvfb). TIMEOUT is 600 seconds unless given.
include_guard(GLOBAL)
include(GoogleTest)

function(kvarsel_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST" "TARGET;LABEL;PLATFORM;TIMEOUT"
                        "SOURCES;LIBRARIES;COMMAND;RESOURCE_LOCK;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kvarsel_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_LABEL MATCHES "^(unit|widget|desktop|libreoffice)$")
    message(FATAL_ERROR "kvarsel_test(${name}): LABEL must be unit, widget, desktop or libreoffice")
  endif()
  if(NOT arg_TARGET)
    set(arg_TARGET ${name})
  endif()
  if(arg_SOURCES)
    add_executable(${arg_TARGET} ${arg_SOURCES})
    target_link_libraries(${arg_TARGET} PRIVATE ${arg_LIBRARIES})
  elseif(arg_LIBRARIES)
    message(FATAL_ERROR "kvarsel_test(${name}): LIBRARIES without SOURCES")
  endif()

  if(NOT arg_PLATFORM)
    set(arg_PLATFORM offscreen)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  set(environment "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache" "QT_QPA_PLATFORM=${arg_PLATFORM}"
                  ${arg_ENVIRONMENT})

  if(NOT arg_GTEST)
    if(NOT arg_COMMAND)
      set(arg_COMMAND ${arg_TARGET})
    endif()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT}
                         ENVIRONMENT "${environment}" RESOURCE_LOCK "${arg_RESOURCE_LOCK}")
    return()
  endif()
  if(arg_COMMAND)
    message(FATAL_ERROR "kvarsel_test(${name}): GTEST runs the executable itself, not a COMMAND")
  endif()
  # gtest_discover_tests' own PROPERTIES would flatten the environment's list into separate
  # arguments: the properties are set by a script of ours that ctest reads after the discovered
  # cases, on the list of them that discovery leaves.
  set(cases ${arg_TARGET}_CASES)
  gtest_discover_tests(${arg_TARGET} DISCOVERY_MODE PRE_TEST TEST_LIST ${cases})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_properties.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "if(${cases})
  set_tests_properties(\${${cases}} PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT}
                       ENVIRONMENT [==[${environment}]==] RESOURCE_LOCK [==[${arg_RESOURCE_LOCK}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
