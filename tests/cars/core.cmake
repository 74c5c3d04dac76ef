# The owned cars: the server's car texts, the impound and tow menus, the garage page, the test
# drive, the dealership hint and the refused summoning.
vantorel_test(cars_core_test LABEL cars
  SOURCES ${VANTOREL_CARS_FIXTURE} core_fixture.cpp core_lines_test.cpp core_menus_test.cpp core_drive_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})
