# Helpers that give every target of ours the same warnings, string rules and layout.

# Our own code: warnings are errors; strict string conversions.
function(omv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                         -Wno-error=deprecated-declarations)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER
    QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
endfunction()

# omv_add_library(NAME <target> EXPORT_DEFINE <MACRO> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library of the host; its export header defines <MACRO>_EXPORT, switched by
# <MACRO>_LIBRARY while the library itself is compiled.
function(omv_add_library)
  cmake_parse_arguments(ARG "" "NAME;EXPORT_DEFINE" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${ARG_NAME} SHARED ${ARG_SOURCES})
  add_library(omv::${ARG_NAME} ALIAS ${ARG_NAME})
  omv_target_defaults(${ARG_NAME})
  target_compile_definitions(${ARG_NAME} PRIVATE ${ARG_EXPORT_DEFINE}_LIBRARY)
  target_include_directories(${ARG_NAME} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/host>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include/omv>)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_link_options(${ARG_NAME} PRIVATE -Wl,--no-undefined)
endfunction()

# omv_add_test(NAME <binary> SOURCES ... LIBS ... [DEMO_DB])
# One GoogleTest binary per area, run off-screen, its cases discovered by CTest. With DEMO_DB the
# cases run after the shared small demo database is built (its path in OMV_TEST_DB). The test
# main sets OMV_BUILD_DIR, OMV_SOURCE_DIR and OMV_TEST_DB unless the caller has.
function(omv_add_test)
  cmake_parse_arguments(ARG "DEMO_DB" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  omv_target_defaults(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE omv_test_main ${ARG_LIBS})
  set(fixture "")
  if(ARG_DEMO_DB)
    set(fixture FIXTURES_REQUIRED omv_demo_db)
  endif()
  gtest_discover_tests(${ARG_NAME}
    # OMV_BUILD_DIR, OMV_SOURCE_DIR and OMV_TEST_DB are set by the test main (tests/support)
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
               ${fixture}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
endfunction()
