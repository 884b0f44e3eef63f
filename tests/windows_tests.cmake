# The module tests that run in the Windows build, through Wine (the toolchain's emulator).
# Each test program gets the temporary tree (tests/support/temp_tree_windows.cpp), the Win32
# backend and the module it tests; cases that only mean something on POSIX (modes, users,
# fork, FIFOs, links, md5sum, /proc) are kept to POSIX in the sources themselves.
# Waiting for the rest of the backend (registry, shell, sound, internet): catalogue (program
# detection reads the registry), registry (the store over the registry calls; its hive and Wine
# reader tests are the Linux backend's own), shell, internet (its test server is started with
# posix_spawn and sockets), sound. Never here: lngcheck (a host tool), platform (the Linux
# backend's own tests; tests/platform/windows_* are the Win32 backend's), and everything on Qt,
# X11 or PulseAudio.

# The temporary tree (TempTreeTest) of tests/support/temp_tree.h, Windows flavour.
add_library(vm_test_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_tree_windows.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_tree_shared.cpp)
target_link_libraries(vm_test_support PUBLIC vm_program_state vm_platform GTest::gtest)

function(vm_add_windows_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE vm_test_support ${T_LIBS} GTest::gtest_main)
  # Listed when ctest runs, under the wineserver the run keeps, not at build time. The tree
  # sets the prefix's one AppData value in the registry: tests sharing a prefix take turns.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_user_shell_folders)
endfunction()

set(t ${CMAKE_CURRENT_SOURCE_DIR})
vm_add_windows_test(misc_tests ${t}/misc/text_utils_test.cpp ${t}/misc/numbers_test.cpp
                    ${t}/misc/path_utils_test.cpp ${t}/misc/file_utils_test.cpp LIBS vm_misc)
vm_add_windows_test(lang_tests ${t}/lang/list_order_test.cpp ${t}/lang/load_language_test.cpp
                    ${t}/lang/lang_text_test.cpp ${t}/lang/shipped_languages_test.cpp LIBS vm_lang)
add_dependencies(lang_tests vm_languages)
target_compile_definitions(lang_tests PRIVATE VM_SHIPPED_LANGUAGES="${VM_RUNTIME_DIR}/Languages")
vm_add_windows_test(digest_tests ${t}/digest/file_digest_test.cpp
                    ${t}/digest/file_digest_windows_test.cpp LIBS vm_digest advapi32)
vm_add_windows_test(settings_tests ${t}/settings/settings_test.cpp LIBS vm_settings)
vm_add_windows_test(profile_tests ${t}/registry/profile_test.cpp LIBS vm_platform)

# The Win32 backend's own tests, with a probe program started as a real second process.
add_executable(process_probe ${t}/platform/process_probe.cpp)
target_link_libraries(process_probe PRIVATE vm_platform)
vm_add_windows_test(windows_platform_tests ${t}/platform/windows_files_test.cpp
                    ${t}/platform/windows_process_test.cpp LIBS vm_misc vm_platform)
target_compile_definitions(windows_platform_tests
                           PRIVATE VM_PROCESS_PROBE="$<TARGET_FILE:process_probe>")
add_dependencies(windows_platform_tests process_probe)
