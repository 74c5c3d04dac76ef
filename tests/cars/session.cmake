# The cars' ground: the server's car list and catalog reach the owned-car system.
vantorel_test(cars_session_test LABEL cars
  SOURCES ${VANTOREL_CARS_FIXTURE} session_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})
