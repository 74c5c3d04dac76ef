# Civil jobs: the server's job texts, pins, the tracker, the F hint, the job car and repairs, and
# the job page.
vantorel_test(factions_civil_test LABEL factions
  SOURCES ${VANTOREL_FACTIONS_FIXTURE} civil_fixture.cpp civil_state_test.cpp civil_world_test.cpp civil_hint_test.cpp
    civil_app_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})

# The HUD page's job card from the civil job's tracker, on the HUD bridge's own machine.
vantorel_test(factions_civil_hud_test LABEL factions
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/scriptface/bundle_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/scriptface/ink_tree.cpp
    ${PROJECT_SOURCE_DIR}/tests/chathud/chat_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/chathud/bridge_fixture.cpp
    civil_hud_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})
