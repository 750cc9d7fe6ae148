# The Windows programs: setup.exe with its dialogs and picture, uninst.exe.
add_library(tessel_setup_registry STATIC setup_registry.cpp)
target_include_directories(tessel_setup_registry PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(tessel_setup_registry PRIVATE ${TESSEL_WARNINGS})
target_link_libraries(tessel_setup_registry PUBLIC advapi32)

# What both programs change outside the install folder: the entry in the
# list of installed programs and the Start-menu shortcuts.
add_library(tessel_setup_shell STATIC programs_entry.cpp start_menu.cpp)
target_compile_options(tessel_setup_shell PRIVATE ${TESSEL_WARNINGS})
target_link_libraries(tessel_setup_shell PUBLIC tessel_setup_core tessel_setup_registry shell32 ole32 uuid)

add_executable(setup WIN32 setup_main.cpp setup_dialogs.cpp setup_samples.cpp setup_plugin_kinds.cpp setup.rc)
target_compile_options(setup PRIVATE ${TESSEL_WARNINGS})
target_link_libraries(setup PRIVATE tessel_setup_core tessel_setup_registry tessel_setup_shell tessel_files shell32
  ole32 user32)

add_executable(uninst WIN32 uninst_main.cpp)
target_compile_options(uninst PRIVATE ${TESSEL_WARNINGS})
target_link_libraries(uninst PRIVATE tessel_setup_core tessel_setup_registry tessel_setup_shell tessel_files user32)

if(TESSEL_TESTS)
  add_executable(registry_probe tests/registry_probe.cpp)
  target_compile_options(registry_probe PRIVATE ${TESSEL_WARNINGS})
  target_link_libraries(registry_probe PRIVATE advapi32)
endif()

# User stories of setup.exe and uninst.exe under Wine (setup_story.py): one
# scenario a ctest entry. They write the registry key of Tessaline in the
# Wine prefix and open windows, so they take turns with the other window tests.
if(TESSEL_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(scenarios first_install over_earlier over_first_start license_no install_cancel old_copy_no missing_package no_samples failed_copy
      damaged_package forged_sample browse uninstall uninstall_self shortcut_missing)
  # The choice of plug-in kind needs the distribution with both plug-ins:
  # the 32-bit build's, whose setup is the one shipped.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND scenarios kinds_two_hosts kinds_override kinds_over_other kinds_32bit_windows)
  endif()
  # The 64-bit plug-in that setup installed is run by the win64 build's test host.
  set(host64_args)
  if(TESSEL_WIN64_BIN AND EXISTS ${TESSEL_WIN64_BIN}/testhost.exe)
    set(host64_args --host64 ${TESSEL_WIN64_BIN}/testhost.exe)
  endif()
  foreach(scenario ${scenarios})
    add_test(NAME setup_story_${scenario}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/setup_story.py ${scenario} ${host64_args}
        --wine ${CMAKE_CROSSCOMPILING_EMULATOR} --host $<TARGET_FILE:testhost> --probe $<TARGET_FILE:registry_probe>
        --dist ${CMAKE_BINARY_DIR}/dist --work ${CMAKE_CURRENT_BINARY_DIR}/stories/${scenario}
        --image ${PROJECT_SOURCE_DIR}/examples/tiles.png --tessel $<TARGET_FILE:tessel>
        --stories ${CMAKE_CURRENT_SOURCE_DIR}/tests/stories)
    set_tests_properties(setup_story_${scenario} PROPERTIES RESOURCE_LOCK "testhost_display;tessaline_registry"
      TIMEOUT 240)
  endforeach()
endif()
