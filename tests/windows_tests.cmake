# The module tests that run in the Windows build, through Wine (the toolchain's emulator).
# Each test program gets the temporary tree (tests/support/temp_tree_windows.cpp), the Win32
# backend and the module it tests; cases that only mean something on POSIX (modes, users,
# fork, FIFOs, links, md5sum, /proc) are kept to POSIX in the sources themselves.
# Waiting for the rest of the backend (registry, shell, sound, internet): catalogue (program
# detection reads the registry), registry (the store over the registry calls; its hive and Wine
# reader tests are the Linux backend's own), shell, internet (its test server is started with
# posix_spawn and sockets), sound. Never here: lngcheck (a host tool), platform (the Linux
# backend's own tests; tests/platform/win32/ holds the Win32 backend's), and everything on Qt,
# X11 or PulseAudio.

# The temporary tree (TempTreeTest) of tests/support/temp_tree.h, Windows flavour.
add_library(vm_test_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_tree_windows.cpp
                                    ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_tree_shared.cpp)
target_link_libraries(vm_test_support PUBLIC vm_program_state vm_platform GTest::gtest)

function(vm_add_windows_test name)
  cmake_parse_arguments(T "" "" "LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE vm_test_support ${T_LIBS} GTest::gtest_main)
  # Listed when ctest runs, under the wineserver the run keeps, not at build time. The tree
  # sets the prefix's one AppData value in the registry: tests sharing a prefix take turns.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_user_shell_folders ${T_PROPERTIES})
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
# Ends itself while another of its threads holds the loader lock.
add_executable(end_probe ${t}/platform/win32/end_probe.cpp)
target_link_libraries(end_probe PRIVATE vm_platform)
vm_add_windows_test(windows_platform_tests ${t}/platform/win32/files_test.cpp
                    ${t}/platform/win32/process_test.cpp LIBS vm_misc vm_platform)
target_compile_definitions(windows_platform_tests
                           PRIVATE VM_PROCESS_PROBE="$<TARGET_FILE:process_probe>"
                                   VM_END_PROBE="$<TARGET_FILE:end_probe>")
add_dependencies(windows_platform_tests process_probe end_probe)

# The Win32 backend's registry, shell, sound and Internet calls: the prefix's real registry,
# real programs started, a real sound server and the maker's server on loopback.
set(vm_win32_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32)
vm_add_windows_test(win32_registry_tests ${vm_win32_tests}/registry_test.cpp
                    ${vm_win32_tests}/native_registry.cpp LIBS vm_platform)
# Writes down the arguments it was started with, for the start tests.
add_executable(win32_marker_program ${vm_win32_tests}/marker_program.cpp)
target_link_libraries(win32_marker_program PRIVATE vm_platform)
target_link_options(win32_marker_program PRIVATE -municode)
vm_add_windows_test(win32_shell_tests ${vm_win32_tests}/shell_test.cpp
                    ${vm_win32_tests}/own_folder.cpp ${vm_win32_tests}/native_registry.cpp
                    LIBS vm_platform)
add_dependencies(win32_shell_tests win32_marker_program)

# The services met from outside Wine (tests/platform/win32/outside_services.sh), started once for every
# test that needs them; the trusted maker's server's authority in the prefix's Root store for as
# long as they run.
find_program(VM_HOST_PYTHON3 python3 REQUIRED)
set(vm_outside ${CMAKE_BINARY_DIR}/outside-services)
add_test(NAME win32_outside_services_start
         COMMAND bash ${vm_win32_tests}/outside_services.sh start ${vm_outside} ${VM_HOST_PYTHON3}
                 ${CMAKE_CURRENT_SOURCE_DIR}/internet/maker_server.py)
add_test(NAME win32_outside_services_stop
         COMMAND bash ${vm_win32_tests}/outside_services.sh stop ${vm_outside})
set_tests_properties(win32_outside_services_start PROPERTIES FIXTURES_SETUP win32_outside)
set_tests_properties(win32_outside_services_stop PROPERTIES FIXTURES_CLEANUP win32_outside)

add_executable(add_root_cert ${CMAKE_CURRENT_SOURCE_DIR}/support/add_root_cert.cpp)
target_link_libraries(add_root_cert PRIVATE crypt32)
target_link_options(add_root_cert PRIVATE -municode)
# Run through Wine, which sees the host's root as drive Z:.
add_test(NAME win32_trust_test_ca COMMAND add_root_cert add Z:${vm_outside}/trusted/ca.pem)
add_test(NAME win32_distrust_test_ca COMMAND add_root_cert remove Z:${vm_outside}/trusted/ca.pem)
set_tests_properties(win32_trust_test_ca PROPERTIES FIXTURES_SETUP win32_trusted_ca
                     FIXTURES_REQUIRED win32_outside)
set_tests_properties(win32_distrust_test_ca PROPERTIES FIXTURES_CLEANUP win32_trusted_ca
                     FIXTURES_REQUIRED win32_outside)

# Wine's sound driver reads PULSE_SERVER when the program starts.
vm_add_windows_test(win32_sound_tests ${vm_win32_tests}/sound_test.cpp
                    ${vm_win32_tests}/own_folder.cpp LIBS vm_platform
                    PROPERTIES FIXTURES_REQUIRED win32_outside
                    ENVIRONMENT PULSE_SERVER=unix:${vm_outside}/pulse/pulse/native)
vm_add_windows_test(win32_internet_tests ${vm_win32_tests}/internet_test.cpp
                    ${vm_win32_tests}/own_folder.cpp LIBS vm_platform
                    PROPERTIES FIXTURES_REQUIRED win32_trusted_ca)
target_compile_definitions(win32_internet_tests PRIVATE VM_OUTSIDE_SERVICES="Z:${vm_outside}")
vm_add_windows_test(win32_new_file_tests ${vm_win32_tests}/new_file_test.cpp
                    ${vm_win32_tests}/own_folder.cpp LIBS vm_platform)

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

# The raw Win32 form, checked through Win32 itself; its pictures are compared with the files,
# its sorted list with the program's list order (vm_lang).
if(TARGET vm_platform_form)
  vm_add_windows_x11_test(window_win32_form_tests
                          ${vm_win32_tests}/form_test.cpp
                          LIBS vm_platform_form vm_lang)
  target_compile_definitions(window_win32_form_tests PRIVATE
                             VM_ASSETS_DIR="Z:${CMAKE_SOURCE_DIR}/assets" UNICODE _UNICODE NOMINMAX)
endif()
# The form's controls as a screen reader asks for them, through the system's accessibility
# library.
if(TARGET vm_platform_form)
  vm_add_windows_x11_test(window_win32_accessible_tests
                          ${vm_win32_tests}/form_accessible_test.cpp LIBS vm_platform_form)
  target_compile_definitions(window_win32_accessible_tests PRIVATE UNICODE _UNICODE NOMINMAX)
endif()
# The same form on a 192 dpi screen, scaled by 2.
if(TARGET vm_platform_form)
  vm_add_windows_x11_test(window_win32_form_hidpi_tests
                          ${vm_win32_tests}/form_hidpi_test.cpp
                          DPI 192 LIBS vm_platform_form)
  target_compile_definitions(window_win32_form_hidpi_tests PRIVATE UNICODE _UNICODE NOMINMAX)
endif()
# The same form at each display scale above the design's, a run for each (the screen's dpi
# nearest the scale), each with the pictures drawn for its scale.
if(TARGET vm_platform_form)
  add_library(vm_win32_form_scale_test OBJECT ${vm_win32_tests}/form_scale_test.cpp)
  target_link_libraries(vm_win32_form_scale_test PRIVATE vm_platform_form GTest::gtest)
  target_compile_definitions(vm_win32_form_scale_test PRIVATE
                             VM_ASSETS_DIR="Z:${CMAKE_SOURCE_DIR}/assets" UNICODE _UNICODE NOMINMAX)
  foreach(dpi_scale 120:125 144:150 168:175 192:200 240:250 288:300)
    string(REPLACE ":" ";" dpi_scale ${dpi_scale})
    list(GET dpi_scale 0 dpi)
    list(GET dpi_scale 1 scale)
    vm_add_windows_x11_test(window_win32_form_scale${scale}_tests
                            $<TARGET_OBJECTS:vm_win32_form_scale_test>
                            DPI ${dpi} LIBS vm_platform_form vm_form_pictures_${scale})
  endforeach()
endif()
# The window Main used with the keyboard alone, keys typed through Windows' input.
if(TARGET vm_main_window)
  vm_add_windows_x11_test(window_win32_keyboard_tests ${vm_win32_tests}/keyboard_test.cpp
                          LIBS vm_main_window)
  target_compile_definitions(window_win32_keyboard_tests PRIVATE UNICODE _UNICODE NOMINMAX)
endif()
