#pragma once
// The ink inventory menu in the bundle's scripts: the scripts are loaded once per suite (with the
// probes of tests/inventory/menu_probes), and each test starts on a new game instance with the
// plug-in logged in, no icons, an empty inventory state (five empty quick slots, no container)
// and nothing recorded. The pointer moves in screen pixels; without a display resolution one
// pixel is two units of the menu's 4K stage.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/ink_widgets.h"
#include "tests/scriptface/suite_bundle.h"

namespace InventoryMenu {

using Object = Engine::Handle<Engine::IScriptable>;

class LoadedMenus final : public ScriptFace::SuiteBundle {
public:
    void Start() { SuiteBundle::Start("tests/inventory/menu_probes"); }
};

// What the game's database says of an item for the menu.
struct ItemFacts {
    std::string record;
    std::string category;  // "Weapon", "Clothing", "Consumable", ...
    std::string area;      // equipment area, or empty
    std::string name;      // display name, or empty
    std::string icon;      // icon name ("UIIcon." + it is the icon record), or empty
    std::string description;
};

// The same colour, to four decimals.
bool SameColour(const Engine::HDRColor& a, const Engine::HDRColor& b);

class MenuSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedMenus& Bundle() { return *bundle_; }
    template <class... Values>
    void Run(const std::string& name, Values... values) {
        Bundle().CallGlobalVoid("Vantorel.Tests.InventoryMenu." + name, values...);
    }
    template <class... Values>
    std::string Text(const std::string& name, Values... values) {
        return Bundle().CallGlobal<Engine::String>("Vantorel.Tests.InventoryMenu." + name, values...).c_str();
    }

    // The items the tests use: a pistol, a jacket, a backpack, a burger, a vest and junk.
    static void DescribeItems();
    static void Describe(const ItemFacts& facts);
    void Stack(int uid, const std::string& tdb, int qty, const std::string& section, int pos, const std::string& slot = "",
               float kg = 0.5f);
    void Weights(float pocketsKg, float pocketsMax, float backpackKg, float backpackMax);
    // The menu on that tab, shown (one frame).
    void Open(const std::string& tab = "ground");
    bool MenuShown();
    Object Menu();
    void Frames(int count);

    // The pointer in screen pixels over the menu.
    void Pointer(const char* event, const char* action, Engine::Vector2 screen);
    // The centre of a named widget of the stage, in screen pixels at the scale given.
    Engine::Vector2 Centre(const std::string& widget, float scale = 2, Engine::Vector2 offset = {});
    // A left click (press and release) on the named cell, at the default scale.
    void ClickCell(const std::string& cell);
    void RightClickCell(const std::string& cell);
    void Key(int virtualKey, bool press);

    std::vector<std::string> Sent();
    static Engine::InkWidget* Widget(const std::string& name);
    // The text of a named text widget; "not shown" when it is not visible.
    static std::string Shown(const std::string& name);
    // The texts of the visible widgets under the named one, in tree order.
    static std::vector<std::string> TextsUnder(const std::string& name);
    // A cell's parts: its frame, its category strip, its icon and its quantity.
    static Engine::InkImage& Frame(const std::string& cell);
    static Engine::InkWidget& Strip(const std::string& cell);
    static Engine::InkImage& Icon(const std::string& cell);
    static std::string Count(const std::string& cell);
    static Engine::InkWidget& CellPart(const std::string& cell, size_t index);

    static inline LoadedMenus* bundle_ = nullptr;
};

}  // namespace InventoryMenu
