# What the database says of a vehicle record, and the names the car screens give it.
vantorel_test(cars_records_test LABEL cars
  SOURCES ${VANTOREL_CARS_FIXTURE} records_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})
