# The ink inventory menu in the script machine, in this process with the bundle's scripts: its
# tree, the cells filled from the server's state, the pointer, the placements' requests, the card
# and the closing keys.
find_package(nlohmann_json REQUIRED)

vantorel_test(inventory_menu_test LABEL inventory
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/scriptface/bundle_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_placing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_card_test.cpp
  LIBS vantorel_bundle_machine vantorel_gamehost_lib vantorel_test_support nlohmann_json::nlohmann_json)
