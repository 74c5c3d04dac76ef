# The car lock and the speedometer: the lock's target, menu and feedback, and the HUD's car record.
vantorel_test(cars_lock_test LABEL cars
  SOURCES ${VANTOREL_CARS_FIXTURE}
    ${PROJECT_SOURCE_DIR}/tests/remotecopies/remote_natives.cpp
    lock_fixture.cpp lock_menu_test.cpp lock_feedback_test.cpp lock_speedometer_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})

# The HUD page's car record and hints, on the HUD bridge's own machine.
vantorel_test(cars_lock_hud_test LABEL cars
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/scriptface/bundle_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/scriptface/ink_tree.cpp
    ${PROJECT_SOURCE_DIR}/tests/chathud/chat_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/chathud/bridge_fixture.cpp
    lock_hud_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})
