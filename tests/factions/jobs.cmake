# The jobs core: the faction texts, restraints, calls and pins, the hint, F and G, the player
# menu's target, the page menus, and the HUD bridge's view of the hint.
vantorel_test(factions_jobs_test LABEL factions
  SOURCES ${VANTOREL_FACTIONS_FIXTURE} jobs_fixture.cpp jobs_texts_test.cpp jobs_restraints_test.cpp jobs_hint_test.cpp jobs_keys_test.cpp jobs_near_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})
