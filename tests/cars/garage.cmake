# Garages and the city car parks: the points, the E hint, the list in the page menu and the seat
# in a car taken out.
vantorel_test(cars_garage_test LABEL cars
  SOURCES ${VANTOREL_CARS_FIXTURE} ${PROJECT_SOURCE_DIR}/tests/remotecopies/remote_natives.cpp garage_points_test.cpp garage_list_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})
