# The Windows programs: setup.exe with its dialogs and picture, uninst.exe.
add_library(tessel_setup_registry STATIC setup_registry.cpp)
target_include_directories(tessel_setup_registry PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(tessel_setup_registry PRIVATE ${TESSEL_WARNINGS})
target_link_libraries(tessel_setup_registry PUBLIC advapi32)

add_executable(setup WIN32 setup_main.cpp setup.rc)
target_compile_options(setup PRIVATE ${TESSEL_WARNINGS})
target_link_libraries(setup PRIVATE tessel_setup_core tessel_setup_registry tessel_filelib shell32 ole32 user32)

add_executable(uninst WIN32 uninst_main.cpp)
target_compile_options(uninst PRIVATE ${TESSEL_WARNINGS})
target_link_libraries(uninst PRIVATE tessel_setup_core tessel_setup_registry tessel_filelib user32)

if(TESSEL_TESTS)
  add_executable(registry_probe tests/registry_probe.cpp)
  target_compile_options(registry_probe PRIVATE ${TESSEL_WARNINGS})
  target_link_libraries(registry_probe PRIVATE advapi32)
endif()
