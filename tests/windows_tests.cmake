# The module tests that run in the Windows build, through Wine (the toolchain's emulator).
# Only test sources that need neither the temporary tree of tests/support (POSIX) nor a
# platform:: service are listed: the Win32 backend and a Windows test support come later.
# Left out for now: every test on TempTreeTest (mkdtemp, XDG variables), which is the rest of
# misc, digest, lang, registry, catalogue, settings and shell; internet (the maker's server is
# started through platform::process); platform (the Linux backend's own tests, including the
# pure hive parser still in platform/linux); and everything on Qt, X11 or PulseAudio.
function(vm_add_windows_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  # Listed when ctest runs, under the wineserver the run keeps, not at build time.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()

vm_add_windows_test(misc_tests ${CMAKE_CURRENT_SOURCE_DIR}/misc/text_utils_test.cpp
                    ${CMAKE_CURRENT_SOURCE_DIR}/misc/numbers_test.cpp LIBS vm_misc)
vm_add_windows_test(lang_tests ${CMAKE_CURRENT_SOURCE_DIR}/lang/list_order_test.cpp LIBS vm_lang)

# Window tests: each run of the program gets a private Xvfb display and Wine prefix of its own
# (tests/support/wine_on_xvfb.sh), one at a time.
# DPI: the screen's dots per inch (Wine's LogPixels), each in a prefix of its own.
function(vm_add_windows_x11_test name)
  cmake_parse_arguments(T "" "DPI" "LIBS" ${ARGN})
  if(NOT T_DPI)
    set(T_DPI 96)
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;VM_WINE_DPI=${T_DPI};bash;${CMAKE_SOURCE_DIR}/tests/support/wine_on_xvfb.sh;${CMAKE_BINARY_DIR}/wine/x11-prefix-${T_DPI};${CMAKE_CROSSCOMPILING_EMULATOR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()

# The raw Win32 form, checked through Win32 itself; its pictures are compared with the files.
if(TARGET vm_platform_form)
  vm_add_windows_x11_test(window_win32_form_tests
                          ${CMAKE_CURRENT_SOURCE_DIR}/window/win32_form_test.cpp
                          LIBS vm_platform_form vm_lang)
  target_compile_definitions(window_win32_form_tests PRIVATE
                             VM_ASSETS_DIR="Z:${CMAKE_SOURCE_DIR}/assets" UNICODE _UNICODE NOMINMAX)
endif()
# The same form on a 192 dpi screen, scaled by 2.
if(TARGET vm_platform_form)
  vm_add_windows_x11_test(window_win32_form_hidpi_tests
                          ${CMAKE_CURRENT_SOURCE_DIR}/window/win32_form_hidpi_test.cpp
                          DPI 192 LIBS vm_platform_form)
  target_compile_definitions(window_win32_form_hidpi_tests PRIVATE UNICODE _UNICODE NOMINMAX)
endif()
