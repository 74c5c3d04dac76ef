# The factions across processes: the game server sends faction, call, health, downed and wardrobe
# texts, the stand-in game with the bundle's scripts shows them and sends the player's commands;
# without the browser the ink screens and notes, with it the `death` and `fward` pages.
vantorel_test(factions_process_test LABEL factions TIMEOUT 600
  SOURCES factions_process_test.cpp
  LIBS vantorel_test_support nlohmann_json::nlohmann_json)
add_dependencies(factions_process_test gamehost gameserver Vantorel.Red4Ext vantorel_cef_runtime bundle_ui)
target_compile_definitions(factions_process_test PRIVATE VANTOREL_UI_DIR="${VANTOREL_UI_DIR}")
