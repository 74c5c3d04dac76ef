# The ink player menu, the ink faction terminal and the emergency-call app.
vantorel_test(factions_menus_test LABEL factions
  SOURCES ${VANTOREL_FACTIONS_FIXTURE} ${CMAKE_CURRENT_SOURCE_DIR}/menus_fixture.cpp menus_player_test.cpp menus_terminal_test.cpp menus_emergency_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})
