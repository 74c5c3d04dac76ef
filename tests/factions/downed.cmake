# The downed state: the vital tick, the server's DOWNED texts, the keys while down, the death
# screen on the page or in ink, and the game's death and resurrect decisions.
vantorel_test(factions_downed_test LABEL factions
  SOURCES ${VANTOREL_FACTIONS_FIXTURE} downed_fixture.cpp downed_state_test.cpp downed_screen_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})
