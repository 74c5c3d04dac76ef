# The cars across processes: the game server sends the catalog, the dealer, fuel and garage
# windows and a test drive, the stand-in game with the bundle's scripts and the fake browser shows
# them and the page's answers become the player's commands.
find_package(ZLIB REQUIRED)
vantorel_test(cars_process_test LABEL cars TIMEOUT 600
  SOURCES process_test.cpp
  LIBS vantorel_test_support nlohmann_json::nlohmann_json ZLIB::ZLIB)
add_dependencies(cars_process_test gamehost gameserver Vantorel.Red4Ext vantorel_cef_runtime bundle_ui)
target_compile_definitions(cars_process_test PRIVATE VANTOREL_UI_DIR="${VANTOREL_UI_DIR}")
