# The faction wardrobe: the server's list, the window with its pose view, the checks of what the
# player really wears, and the page's commands.
vantorel_test(factions_wardrobe_test LABEL factions
  SOURCES ${VANTOREL_FACTIONS_FIXTURE} wardrobe_fixture.cpp wardrobe_list_test.cpp wardrobe_window_test.cpp
  LIBS ${VANTOREL_FACTIONS_LIBS})
