# The inventory screens in the script machine, in this process with the bundle's scripts.
find_package(nlohmann_json REQUIRED)

vantorel_test(inventory_screens_test LABEL inventory
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/scriptface/bundle_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens_open_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens_json_test.cpp
  LIBS vantorel_bundle_machine vantorel_gamehost_lib vantorel_test_support nlohmann_json::nlohmann_json)
