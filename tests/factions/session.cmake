# The factions' ground: a played character, texts from the server, keys and page events.
vantorel_test(factions_session_test LABEL factions
  SOURCES ${VANTOREL_FACTIONS_FIXTURE} session_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})
