# Fuel: the levels, the engine of an empty car, the station hint and the station's window.
vantorel_test(cars_fuel_test LABEL cars
  SOURCES ${VANTOREL_CARS_FIXTURE} ${PROJECT_SOURCE_DIR}/tests/remotecopies/remote_natives.cpp fuel_engine_test.cpp fuel_station_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})
