# The jobs core: the faction texts, restraints, calls and pins, the hint, F and G, the player
# menu's target, the page menus, and the HUD bridge's view of the hint.
vantorel_test(factions_jobs_test LABEL factions
  SOURCES ${VANTOREL_FACTIONS_FIXTURE} jobs_fixture.cpp jobs_texts_test.cpp jobs_restraints_test.cpp jobs_hint_test.cpp jobs_keys_test.cpp jobs_near_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})

# The HUD page's bridge drawing the jobs' hint, on the chat's loaded machine.
vantorel_test(factions_jobs_bridge_test LABEL factions
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/scriptface/bundle_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/scriptface/ink_tree.cpp
    ${PROJECT_SOURCE_DIR}/tests/chathud/chat_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/chathud/bridge_fixture.cpp
    jobs_bridge_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})
