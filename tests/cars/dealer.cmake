# The dealership: the showroom and its preview car, ratings and paint, the page's fields checked,
# and the ink dealer.
vantorel_test(cars_dealer_test LABEL cars
  SOURCES ${VANTOREL_CARS_FIXTURE} dealer_showroom_test.cpp dealer_paint_test.cpp dealer_ink_test.cpp
  LIBS ${VANTOREL_CARS_LIBS})
